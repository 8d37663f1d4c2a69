#include "dirlister.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/fileopen.h"
#include "platform/nativepath.h"

namespace {

// The kernel's record of one entry, as getdents64 writes it.
struct KernelDirent
{
    quint64 ino;
    qint64 off;
    unsigned short reclen;
    unsigned char type;
    char name[1];
};

constexpr int blockBytes = 32 * 1024;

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
    fd = FileOpen::openNative(native, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st;
    if (fstat(fd, &st) == 0) {
        dev = quint64(st.st_dev);
        ino = quint64(st.st_ino);
    }
}

DirLister::~DirLister()
{
    if (fd >= 0)
        ::close(fd);
}

// The next block of entries; false at the end of the folder or on an error
// (listErrno).
bool DirLister::readBlock()
{
    if (block.isEmpty())
        block.resize(blockBytes);
    const long n = ::syscall(SYS_getdents64, fd, block.data(), size_t(block.size()));
    if (n <= 0) {
        listErrno = n < 0 ? errno : 0;
        blockSize = at = 0;
        return false;
    }
    blockSize = int(n);
    at = 0;
    return true;
}

bool DirLister::next()
{
    if (fd < 0)
        return false;
    if (at >= blockSize && !readBlock()) {
        entryName = nullptr;
        return false;
    }
    const char *record = block.constData() + at;
    unsigned short length;
    std::memcpy(&length, record + offsetof(KernelDirent, reclen), sizeof length);
    at += length;
    entryType = static_cast<unsigned char>(record[offsetof(KernelDirent, type)]);
    entryName = record + offsetof(KernelDirent, name);
    entryIsLink = false;
    entryDev = entryIno = 0;
    entryErrno = 0;
    switch (entryType) {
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
    if (entryType == DT_LNK) {
        entryIsLink = true;
    } else if (fstatat(fd, entryName, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        entryErrno = errno;
        entryKind = Broken;
        return true;
    } else if (!S_ISLNK(st.st_mode)) {
        entryKind = kindOfMode(st.st_mode);
        return true;
    } else {
        entryIsLink = true;
    }
    if (fstatat(fd, entryName, &st, 0) != 0) {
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
    return entryName ? NativePath::toDisplay(entryName, qsizetype(strlen(entryName))) : QString();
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
