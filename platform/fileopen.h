#ifndef FILEOPEN_H
#define FILEOPEN_H

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

#include "platform/descriptordevice.h"

// A user's file opened for reading by the name this program shows (see
// NativePath): the one way every reader opens files, the search's loaders,
// the file probe and the preview alike. The open never blocks, so a fifo put
// in place of a listed file cannot stop a reader, and the opened descriptor,
// not an earlier listing, decides that only a regular file is read. The
// descriptor stays non-blocking, so a special file of /proc or /sys that
// would wait for data answers at once instead.
//
// The object owns the descriptor and closes it itself (file() never does),
// so every open and close of a reader's descriptor happens in this code.
// One object belongs to one thread at a time.
class FileOpen
{
public:
    enum Status {
        Opened,     // a regular file, open for reading through file()
        Failed,     // open() refused (error() holds errno)
        NotRegular, // a fifo, socket, device or folder: never read
    };

    FileOpen() = default;
    ~FileOpen();
    FileOpen(const FileOpen &) = delete;
    FileOpen &operator=(const FileOpen &) = delete;

    // Opens the file at shownPath; mode adds flags such as
    // QIODevice::Unbuffered to QIODevice::ReadOnly. Closes any file opened
    // before.
    Status open(const QString &shownPath, QIODevice::OpenMode mode = QIODevice::ReadOnly);
    void close();

    // The open file; reading, size() and close() work as on any QFile. The
    // QFile is opened on the first call, with the mode given to open().
    QFile &file();
    // The open file as a bare stream: reads only, no system call but the
    // reads themselves (see DescriptorDevice). Either this or file() reads
    // a given file, since both share the descriptor's position.
    QIODevice &stream() { return bare; }
    // The size the open file had when it was opened (0 for many special
    // files, whatever they hold).
    qint64 openedSize() const { return sizeAtOpen; }
    // The open file's identity and modification time, from the same fstat
    // as openedSize(): what a later look at the file compares against.
    quint64 openedDevice() const { return deviceAtOpen; }
    quint64 openedInode() const { return inodeAtOpen; }
    qint64 openedModifiedNs() const { return modifiedNsAtOpen; }
    int error() const { return lastError; }

    // open(2) of a path in the system's bytes, of any length: a path longer
    // than the system's limit is opened piece by piece, each piece relative
    // to the folder the previous one opened, so deep trees stay reachable.
    // mode: the permission bits of a file that flags (O_CREAT) create.
    // Returns the descriptor, or -1 with errno set. Any thread.
    static int openNative(const QByteArray &path, int flags, unsigned mode = 0);

private:
    QFile reader;
    DescriptorDevice bare;
    QIODevice::OpenMode openMode = QIODevice::ReadOnly;
    qint64 sizeAtOpen = 0;
    quint64 deviceAtOpen = 0;
    quint64 inodeAtOpen = 0;
    qint64 modifiedNsAtOpen = 0;
    int fd = -1;
    int lastError = 0;
};

#endif
