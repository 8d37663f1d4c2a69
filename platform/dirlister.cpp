#include "dirlister.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fileopen.h"
#include "platform/nativepath.h"

namespace {

DirLister::Kind kindOfMode(mode_t mode)
{
    if (S_ISDIR(mode))
        return DirLister::Folder;
    if (S_ISREG(mode))
        return DirLister::File;
    return DirLister::Other;
}

} // namespace

DirLister::DirLister(const QString &dir)
{
    const QByteArray native = dir.isEmpty() ? QByteArray(".") : NativePath::toNative(dir);
    // Non-blocking, like every open of this program: O_DIRECTORY refuses a
    // fifo before it could wait for a writer.
    const int fd = FileOpen::openNative(native, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    handle = fdopendir(fd);
    if (!handle) {
        ::close(fd);
        return;
    }
    struct stat st;
    if (fstat(fd, &st) == 0) {
        dev = quint64(st.st_dev);
        ino = quint64(st.st_ino);
    }
}

DirLister::~DirLister()
{
    if (handle)
        closedir(handle);
}

bool DirLister::next()
{
    if (!handle)
        return false;
    errno = 0;
    entry = readdir(handle);
    if (!entry) {
        listErrno = errno;
        return false;
    }
    entryIsLink = false;
    entryDev = entryIno = 0;
    entryErrno = 0;
    switch (entry->d_type) {
    case DT_DIR:
        entryKind = Folder;
        return true;
    case DT_REG:
        entryKind = File;
        return true;
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK:
        entryKind = Other;
        return true;
    default:
        break;
    }
    // A link or a file system that does not fill d_type: look at the entry,
    // then at what a link reaches.
    struct stat st;
    if (entry->d_type == DT_LNK) {
        entryIsLink = true;
    } else if (fstatat(dirfd(handle), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        entryErrno = errno;
        entryKind = Broken;
        return true;
    } else if (!S_ISLNK(st.st_mode)) {
        entryKind = kindOfMode(st.st_mode);
        return true;
    } else {
        entryIsLink = true;
    }
    if (fstatat(dirfd(handle), entry->d_name, &st, 0) != 0) {
        entryErrno = errno;
        entryKind = Broken;
        return true;
    }
    entryKind = kindOfMode(st.st_mode);
    entryDev = quint64(st.st_dev);
    entryIno = quint64(st.st_ino);
    return true;
}

QString DirLister::name() const
{
    return entry ? NativePath::toDisplay(entry->d_name, qsizetype(strlen(entry->d_name))) : QString();
}

DirLister::Kind DirLister::kindOf(const QString &path, int *error)
{
    QByteArray native = NativePath::toNative(path);
    while (native.size() > 1 && native.endsWith('/'))
        native.chop(1);
#ifdef O_PATH
    const int fd = FileOpen::openNative(native.isEmpty() ? QByteArray(".") : native, O_PATH | O_CLOEXEC);
#else
    const int fd = FileOpen::openNative(native.isEmpty() ? QByteArray(".") : native,
                                        O_RDONLY | O_NONBLOCK | O_CLOEXEC);
#endif
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        if (error)
            *error = errno;
        if (fd >= 0)
            ::close(fd);
        return Broken;
    }
    ::close(fd);
    if (error)
        *error = 0;
    return kindOfMode(st.st_mode);
}
