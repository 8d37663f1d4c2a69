#include "fileopen.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/nativepath.h"

namespace {

// The longest piece handed to one open call, well inside PATH_MAX.
constexpr int kPieceLimit = PATH_MAX - 256;

#ifdef O_PATH
constexpr int kStepFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kStepFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

} // namespace

int FileOpen::openNative(const QByteArray &path, int flags, unsigned mode)
{
    if (path.size() < kPieceLimit)
        return ::open(path.constData(), flags, mode_t(mode));

    int base = AT_FDCWD;
    int from = 0;
    for (;;) {
        const int left = path.size() - from;
        if (left < kPieceLimit) {
            const int fd = ::openat(base, path.constData() + from, flags, mode_t(mode));
            const int saved = errno;
            if (base != AT_FDCWD)
                ::close(base);
            errno = saved;
            return fd;
        }
        // The piece ends at the last separator that keeps it short enough.
        int cut = path.lastIndexOf('/', from + kPieceLimit - 1);
        if (cut < from) {
            if (base != AT_FDCWD)
                ::close(base);
            errno = ENAMETOOLONG;
            return -1;
        }
        // A piece of an absolute path starts at the root: keep that "/".
        const QByteArray piece = cut == 0 ? QByteArray("/") : path.mid(from, cut - from);
        const int next = ::openat(base, piece.constData(), kStepFlags);
        const int saved = errno;
        if (base != AT_FDCWD)
            ::close(base);
        if (next < 0) {
            errno = saved;
            return -1;
        }
        base = next;
        from = cut + 1;
        while (from < path.size() && path.at(from) == '/')
            ++from;
    }
}

FileOpen::~FileOpen()
{
    close();
}

void FileOpen::close()
{
    reader.close();
    bare.close();
    sizeAtOpen = 0;
    deviceAtOpen = 0;
    inodeAtOpen = 0;
    modifiedNsAtOpen = 0;
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

FileOpen::Status FileOpen::open(const QString &shownPath, QIODevice::OpenMode mode)
{
    close();
    lastError = 0;
    const int opened
        = openNative(NativePath::toNative(shownPath), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0) {
        lastError = errno;
        return Failed;
    }
    struct stat st;
    if (fstat(opened, &st) != 0) {
        lastError = errno;
        ::close(opened);
        return Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(opened);
        return NotRegular;
    }
    fd = opened;
    openMode = mode | QIODevice::ReadOnly;
    sizeAtOpen = qint64(st.st_size);
    deviceAtOpen = quint64(st.st_dev);
    inodeAtOpen = quint64(st.st_ino);
    modifiedNsAtOpen = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
    bare.openDescriptor(fd);
    return Opened;
}

QFile &FileOpen::file()
{
    // A QFile that cannot take the descriptor stays closed: its reads fail.
    if (fd >= 0 && !reader.isOpen())
        reader.open(fd, openMode, QFileDevice::DontCloseHandle);
    return reader;
}
