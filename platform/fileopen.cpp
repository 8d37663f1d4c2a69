#include "fileopen.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/nativepath.h"

namespace
{

// The longest piece handed to one open call, well inside PATH_MAX.
constexpr int kPieceLimit = PATH_MAX - 256;

#ifdef O_PATH
constexpr int kStepFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kStepFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

} // namespace

int FileOpen::openNative(const QByteArray &path, int flags)
{
    if (path.size() < kPieceLimit)
        return ::open(path.constData(), flags, 0);

    int base = AT_FDCWD;
    int from = 0;
    for (;;) {
        const int left = path.size() - from;
        if (left < kPieceLimit) {
            const int fd = ::openat(base, path.constData() + from, flags, 0);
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

FileOpen::Status FileOpen::openForRead(const QString &shownPath, QFile &file,
                                       QIODevice::OpenMode mode, int *error)
{
    const int fd =
        openNative(NativePath::toNative(shownPath), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = errno;
        return Failed;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        const int saved = errno;
        ::close(fd);
        if (error)
            *error = saved;
        return Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        if (error)
            *error = 0;
        return NotRegular;
    }
    if (!file.open(fd, mode | QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = EIO;
        return Failed;
    }
    return Opened;
}
