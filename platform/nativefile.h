#ifndef NATIVEFILE_H
#define NATIVEFILE_H

#include <QByteArray>
#include <QtGlobal>

// The file operations a save needs, on paths in the system's bytes (see
// NativePath), so that a file whose name is not UTF-8 or holds control
// characters is written, linked and backed up like any other. Paths longer
// than the system's limit work too: the operation then runs relative to the
// file's folder, opened piece by piece (FileOpen::openNative).
//
// Stateless; any thread.
class NativeFile
{
public:
    // True for a symbolic link itself, also one that points at nothing.
    static bool isSymLink(const QByteArray &path);

    // The file path names once every symbolic link on the way is followed,
    // also when the last one points at nothing (the file a write creates).
    // A relative link target counts from the link's folder.
    static QByteArray resolvedPath(const QByteArray &path);

    // Reads a regular file whole without ever blocking (FileOpen); false for
    // anything else or when it cannot be read.
    static bool read(const QByteArray &path, QByteArray *bytes);

    // Writes bytes to a new hidden file beside path (".name.XXXXXX"), reads
    // them back and removes it again: the file system took them.
    enum Probe {
        Fits,
        DoesNotFit,
        NoTemporary, // no file can be made there (a folder the user may not write to)
    };
    static Probe probeSpace(const QByteArray &path, const QByteArray &bytes);

    // Removes the entry at path (a link is removed, not followed).
    static bool remove(const QByteArray &path);
    // Renames from to to, replacing what to names (a link there is replaced,
    // not followed); both in one file system.
    static bool rename(const QByteArray &from, const QByteArray &to);
    // Writes the folder's entries holding path to disk (fsync of the folder),
    // so that a rename or a new file there survives a crash.
    static bool syncFolderOf(const QByteArray &path);

    // What a save must know of the file path names, links followed.
    struct Status
    {
        bool regular = false;
        quint32 owner = 0;
        quint32 group = 0;
        quint64 links = 0; // hard links
        quint32 mode = 0;  // permission bits, 07777
    };
    // False, status untouched, when nothing can be examined there.
    static bool status(const QByteArray &path, Status *status);
    // True when this process may write the file path names (links followed),
    // or create entries in path's folder (folderWritable).
    static bool mayWrite(const QByteArray &path);
    static bool folderWritable(const QByteArray &path);
    // A name for a new hidden file beside path, ".name.XXXXXX" with random
    // letters, not yet used when this was called.
    static QByteArray temporaryBeside(const QByteArray &path);

    // The permission bits (0777) of the file path names, links followed, or
    // InvalidFileAttributes (platform/fileattributes.h) when it cannot be
    // examined; setPermissions sets them to bits & 0777.
    static quint32 permissions(const QByteArray &path);
    static bool setPermissions(const QByteArray &path, quint32 bits);
};

#endif
