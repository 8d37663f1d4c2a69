#ifndef DIRLISTER_H
#define DIRLISTER_H

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Lists one directory: every entry, hidden ones and "." and ".." included, in
// the order the file system returns them. The directory is named in the
// shown form of NativePath and opened by the system's bytes, also when the
// path is longer than the system's limit; entry names come back in shown
// form, so a name that is not valid UTF-8 still leads to its file. The entry
// type comes from readdir's d_type; only links and entries of unknown type
// cost a stat, and links are followed (a link to a folder is a folder). The
// entries are read from the opened descriptor in blocks (getdents64), so a
// folder costs its open, one stat for its identity and its reads: the C
// library's directory stream stats and flags the descriptor again. One
// lister belongs to one thread.
class DirLister
{
public:
    enum Kind {
        File,   // a regular file
        Folder, // a directory
        Other,  // fifo, socket or device, which a reader must never open
        Broken, // a link whose target cannot be reached, or an entry that
                // cannot be examined (entryError() says why)
    };

    // Opens dir (with or without a trailing "/"). A directory that cannot be
    // opened gives no entries.
    explicit DirLister(const QString &dir);
    ~DirLister();
    DirLister(const DirLister &) = delete;
    DirLister &operator=(const DirLister &) = delete;

    bool isOpen() const { return fd >= 0; }
    // Identity of the opened directory (after links), for the cycle guard.
    quint64 device() const { return dev; }
    quint64 inode() const { return ino; }

    // Advances to the next entry; false at the end of the listing, and when
    // the system failed to read further (listError() is then not 0).
    bool next();
    int listError() const { return listErrno; }

    // The current entry's bare name in shown form.
    QString name() const;
    Kind kind() const { return entryKind; }
    // The current entry is a symbolic link; for a link that reaches
    // something, targetDevice()/targetInode() identify what it reaches.
    bool isLink() const { return entryIsLink; }
    quint64 targetDevice() const { return entryDev; }
    quint64 targetInode() const { return entryIno; }
    // Why a Broken entry could not be examined (errno).
    int entryError() const { return entryErrno; }

    // What a path in shown form is, after links: File, Folder, Other, or
    // Broken when it cannot be examined (*error, when given, holds errno:
    // ENOENT for a path that does not exist).
    static Kind kindOf(const QString &path, int *error = nullptr);

private:
    bool readBlock();

    int fd = -1;
    QByteArray block;  // the entries read last
    int blockSize = 0; // bytes of block filled
    int at = 0;        // offset of the next entry in block
    const char *entryName = nullptr;
    unsigned char entryType = 0;
    quint64 dev = 0;
    quint64 ino = 0;
    int listErrno = 0;
    Kind entryKind = Other;
    bool entryIsLink = false;
    quint64 entryDev = 0;
    quint64 entryIno = 0;
    int entryErrno = 0;
};

#endif
