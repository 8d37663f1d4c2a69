#include "descriptordevice.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

bool DescriptorDevice::openDescriptor(int descriptor)
{
    close();
    fd = descriptor;
    return open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void DescriptorDevice::close()
{
    QIODevice::close();
    fd = -1;
}

// Any thread owning the device. A descriptor opened non-blocking that has
// nothing to give (a special file) ends the reading like the file's end.
qint64 DescriptorDevice::readData(char *data, qint64 maxSize)
{
    for (;;) {
        const ssize_t n = ::read(fd, data, size_t(maxSize));
        if (n >= 0)
            return qint64(n);
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        setErrorString(QString::fromLocal8Bit(strerror(errno)));
        return -1;
    }
}

qint64 DescriptorDevice::writeData(const char *, qint64)
{
    return -1;
}
