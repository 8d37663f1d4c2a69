#ifndef FILEOPEN_H
#define FILEOPEN_H

#include <QByteArray>
#include <QIODevice>
#include <QString>

class QFile;

// Opening files by the names this program shows (see NativePath), for every
// reader of user files: the search's loaders, the file probe and the preview.
// Any thread.
class FileOpen
{
public:
    enum Status {
        Opened,     // a regular file, open for reading
        Failed,     // open() refused (the reason is in *error)
        NotRegular, // a fifo, socket, device or folder: never read
    };

    // Opens the file at shownPath for reading into file. The open never
    // blocks, so a fifo put in place of a listed file cannot stop a reader;
    // the descriptor, not an earlier listing, decides that only a regular
    // file is read. The descriptor stays non-blocking, so a special file of
    // /proc or /sys that would wait for data answers at once instead. mode
    // adds flags such as QIODevice::Unbuffered to QIODevice::ReadOnly. On
    // failure file stays closed and *error (when given) holds errno.
    static Status openForRead(const QString &shownPath, QFile &file,
                              QIODevice::OpenMode mode = QIODevice::ReadOnly, int *error = nullptr);

    // open(2) of a path in the system's bytes, of any length: a path longer
    // than the system's limit is opened piece by piece, each piece relative
    // to the folder the previous one opened, so deep trees stay reachable.
    // Returns the descriptor, or -1 with errno set.
    static int openNative(const QByteArray &path, int flags);
};

#endif
