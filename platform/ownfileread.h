#ifndef OWNFILEREAD_H
#define OWNFILEREAD_H

#include <QByteArray>
#include <QString>

// Reads one of the program's own files (histories, settings, logs, help and
// language files) through FileOpen: the open never blocks and only a
// regular file is read, so a fifo or a device put in its place is refused at
// once instead of stopping the window, and no more than a bound is read, so
// a file grown without end is refused too. Each refusal is reported to
// OwnFileNotices. Main thread only, as the notices are.
class FileOpen;

class OwnFileRead
{
public:
    enum Status {
        Read,    // *bytes holds the file (or its start, for readStart)
        Missing, // no such file: the caller's defaults, without a message
        Refused, // a special file, too large or unreadable: *bytes is empty
    };

    // The bound of a whole read: far above any history, settings, help or
    // language file the program writes.
    static constexpr qint64 defaultLimit = 16 * 1024 * 1024;

    // Whether a refusal goes to OwnFileNotices; a caller that shows the
    // reason itself (lastMessage()) keeps it quiet.
    enum Report { Notify, Quiet };

    // The whole file at path, refused when it holds more than limit bytes.
    static Status readAll(const QString &path, QByteArray *bytes, qint64 limit = defaultLimit,
                          Report report = Notify);
    // The first at most length bytes of the file, whatever its size.
    static Status readStart(const QString &path, qint64 length, QByteArray *bytes, Report report = Notify);

    // Writes bytes to path through QSaveFile, renamed into place, so a
    // failed write leaves the old file; false when it failed.
    static bool saveFile(const QString &path, const QByteArray &bytes);

    // Opens path through source as the reads above do, reporting a refusal;
    // Read when source is open on a regular file. For readers that stream.
    static Status open(FileOpen &source, const QString &path, Report report = Notify);

    // The message of the last refusal (empty when the last read was not
    // refused).
    static QString lastMessage();

private:
    static Status read(const QString &path, qint64 limit, bool wholeOnly, Report report, QByteArray *bytes);
};

#endif
