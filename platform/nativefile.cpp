#include "nativefile.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRandomGenerator>

#include "platform/fileattributes.h"
#include "platform/fileopen.h"
#include "platform/nativepath.h"

namespace {

// Paths this long are reached through their folder (as FileOpen does).
constexpr int kDirectLimit = PATH_MAX - 256;

#ifdef O_PATH
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// A path as the *at calls take it: a short path as it is (relative to the
// current folder), a long one as its last component inside its folder,
// which stays open while the object lives.
class Location
{
public:
    explicit Location(const QByteArray &path)
    {
        if (path.size() < kDirectLimit) {
            name = path;
            return;
        }
        const int slash = path.lastIndexOf('/');
        name = path.mid(slash + 1);
        folder = FileOpen::openNative(slash == 0 ? QByteArray("/") : path.left(slash), kFolderFlags);
        if (folder < 0)
            folder = kUnreachable;
    }
    ~Location()
    {
        if (folder >= 0)
            ::close(folder);
    }
    Location(const Location &) = delete;
    Location &operator=(const Location &) = delete;

    bool reachable() const { return folder != kUnreachable && !name.isEmpty(); }
    int dir() const { return folder; }
    const char *leaf() const { return name.constData(); }

private:
    static constexpr int kUnreachable = -2; // AT_FDCWD is another negative value
    int folder = AT_FDCWD;
    QByteArray name;
};

bool statAt(const QByteArray &path, struct stat *st, int flags)
{
    const Location at(path);
    return at.reachable() && ::fstatat(at.dir(), at.leaf(), st, flags) == 0;
}

// The folder part of path with its trailing "/", empty for a bare name.
QByteArray folderOf(const QByteArray &path)
{
    const int slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray() : path.left(slash + 1);
}

// The folder holding path, without a trailing "/" ("." for a bare name).
QByteArray folderPath(const QByteArray &path)
{
    QByteArray folder = folderOf(path);
    if (folder.isEmpty())
        return QByteArray(".");
    if (folder.size() > 1)
        folder.chop(1);
    return folder;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= n;
    }
    return true;
}

} // namespace

bool NativeFile::isSymLink(const QByteArray &path)
{
    struct stat st;
    return !path.isEmpty() && statAt(path, &st, AT_SYMLINK_NOFOLLOW) && S_ISLNK(st.st_mode);
}

QByteArray NativeFile::resolvedPath(const QByteArray &path)
{
    QByteArray current = path;
    for (int depth = 0; depth < 40; ++depth) { // the system's own limit of links in a row
        if (!isSymLink(current))
            return current;
        const Location at(current);
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlinkat(at.dir(), at.leaf(), target.data(), size_t(target.size()));
        if (length <= 0)
            return current;
        target.truncate(int(length));
        current = target.startsWith('/') ? target : folderOf(current) + target;
    }
    return current;
}

bool NativeFile::read(const QByteArray &path, QByteArray *bytes)
{
    FileOpen opened;
    if (opened.open(NativePath::toDisplay(path)) != FileOpen::Opened)
        return false;
    *bytes = opened.file().readAll();
    return opened.file().error() == QFileDevice::NoError;
}

QByteArray NativeFile::temporaryBeside(const QByteArray &path)
{
    const int slash = path.lastIndexOf('/');
    const QByteArray stem = path.left(slash + 1) + '.' + path.mid(slash + 1) + '.';
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray temporary;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = stem;
        for (int k = 0; k < 6; ++k)
            temporary += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
        struct stat st;
        if (!statAt(temporary, &st, AT_SYMLINK_NOFOLLOW))
            break;
    }
    return temporary;
}

NativeFile::Probe NativeFile::probeSpace(const QByteArray &path, const QByteArray &bytes)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray temporary = temporaryBeside(path);
        const int fd = FileOpen::openNative(
            temporary, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return NoTemporary;
        }
        bool fits = writeAll(fd, bytes) && ::lseek(fd, 0, SEEK_SET) == 0;
        QByteArray again(bytes.size(), '\0');
        qint64 got = 0;
        while (fits && got < again.size()) {
            const ssize_t n = ::read(fd, again.data() + got, size_t(again.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        fits = fits && got == again.size() && again == bytes;
        ::close(fd);
        remove(temporary);
        return fits ? Fits : DoesNotFit;
    }
    return NoTemporary;
}

bool NativeFile::remove(const QByteArray &path)
{
    const Location at(path);
    return at.reachable() && ::unlinkat(at.dir(), at.leaf(), 0) == 0;
}

bool NativeFile::rename(const QByteArray &from, const QByteArray &to)
{
    const Location source(from);
    const Location destination(to);
    return source.reachable() && destination.reachable()
           && ::renameat(source.dir(), source.leaf(), destination.dir(), destination.leaf()) == 0;
}

bool NativeFile::syncFolderOf(const QByteArray &path)
{
    const int fd = FileOpen::openNative(folderPath(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool NativeFile::status(const QByteArray &path, Status *status)
{
    struct stat st;
    if (path.isEmpty() || !statAt(path, &st, 0))
        return false;
    status->regular = S_ISREG(st.st_mode);
    status->owner = st.st_uid;
    status->group = st.st_gid;
    status->links = st.st_nlink;
    status->mode = quint32(st.st_mode) & 07777;
    return true;
}

bool NativeFile::mayWrite(const QByteArray &path)
{
    const Location at(path);
    return at.reachable() && ::faccessat(at.dir(), at.leaf(), W_OK, AT_EACCESS) == 0;
}

bool NativeFile::folderWritable(const QByteArray &path)
{
    return mayWrite(folderPath(path));
}

quint32 NativeFile::permissions(const QByteArray &path)
{
    struct stat st;
    if (path.isEmpty() || !statAt(path, &st, 0))
        return InvalidFileAttributes;
    return quint32(st.st_mode) & 0777;
}

bool NativeFile::setPermissions(const QByteArray &path, quint32 bits)
{
    if (path.isEmpty() || bits == InvalidFileAttributes)
        return false;
    const Location at(path);
    return at.reachable() && ::fchmodat(at.dir(), at.leaf(), mode_t(bits & 0777), 0) == 0;
}
