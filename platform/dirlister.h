#ifndef DIRLISTER_H
#define DIRLISTER_H

#include <QString>
#include <QtGlobal>

#include <dirent.h>

// Lists one directory: every entry, hidden ones and "." and ".." included, in
// the order the file system returns them. The entry type comes from readdir's
// d_type; only links and entries of unknown type cost a stat, and links are
// followed (a link to a folder is a folder). One lister belongs to one thread.
class DirLister
{
public:
    enum Kind { File, Folder, Other };

    // Opens dir (with or without a trailing "/"). A directory that cannot be
    // opened gives no entries.
    explicit DirLister(const QString &dir);
    ~DirLister();
    DirLister(const DirLister &) = delete;
    DirLister &operator=(const DirLister &) = delete;

    bool isOpen() const { return handle != nullptr; }
    // Identity of the opened directory (after links), for the cycle guard.
    quint64 device() const { return dev; }
    quint64 inode() const { return ino; }

    // Advances to the next entry; false at the end of the listing.
    bool next();
    // The current entry's bare name, decoded like QFile::decodeName.
    QString name() const;
    // File: a regular file, or anything that is neither folder nor special
    // (a dangling link). Other: fifos, sockets and devices, which a reader
    // must never open because a read could block for ever.
    Kind kind() const { return entryKind; }

private:
    DIR *handle = nullptr;
    struct dirent *entry = nullptr;
    quint64 dev = 0;
    quint64 ino = 0;
    Kind entryKind = Other;
};

#endif
