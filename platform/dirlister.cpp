/*
 * Wraps a POSIX directory stream: the constructor opens it and records its device and inode, then
 * each successful next() fetches and classifies one entry, which name() and kind() describe until
 * the following call.
 */
#include "dirlister.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

DirLister::DirLister(const QString &dir)
{
    // An empty name stands for the current directory.
    const QByteArray native = QFile::encodeName(dir.isEmpty() ? QStringLiteral(".") : dir);
    handle = opendir(native.constData());
    if (!handle)
        return;
    struct stat st;
    if (fstat(dirfd(handle), &st) == 0) {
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
    entry = readdir(handle);
    if (!entry)
        return false;
    switch (entry->d_type) {
    case DT_DIR:
        entryKind = Folder;
        break;
    case DT_REG:
        entryKind = File;
        break;
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK:
        entryKind = Other;
        break;
    default: {
        // A link or a file system that does not fill d_type: ask the target.
        struct stat st;
        // Flag 0 follows links, and the name is resolved against the open directory. If the target
        // cannot be examined, the entry counts as File.
        if (fstatat(dirfd(handle), entry->d_name, &st, 0) != 0)
            entryKind = File;
        else if (S_ISDIR(st.st_mode))
            entryKind = Folder;
        else if (S_ISREG(st.st_mode))
            entryKind = File;
        else
            entryKind = Other;
        break;
    }
    }
    return true;
}

QString DirLister::name() const
{
    return entry ? QFile::decodeName(entry->d_name) : QString();
}
