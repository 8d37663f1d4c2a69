#ifndef BROADCASTLINK_H
#define BROADCASTLINK_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

// Tells the window when another tool of the family, or a second instance,
// has rewritten the shared keyword history "keywordhistory.ini" in the
// application folder; on this platform that file stands in for the tools'
// broadcast window message. The file and its folder are watched, so a
// writer that replaces the file by a rename is seen as well as one that
// writes it in place. A burst of changes gives one notice once the file has
// been quiet for a moment (at most a second after the first change). A
// rewrite that leaves the history as the window holds it, the window's own
// save among them, gives none. Main thread only.
class BroadcastLink : public QObject
{
    Q_OBJECT

public:
    // folder: the application folder with a trailing "/".
    explicit BroadcastLink(const QString &folder, QObject *parent = nullptr);

    const QString &watchedFile() const { return path; }

signals:
    // The same signal as the broadcast message's: the file tells neither the
    // sending thread nor a command, so both are 0.
    void BoradCastMessage(uint thid, uint cmd);

private:
    void noteChange();
    void settle();
    // Watches the file as it now is: a rename leaves the old watch on a
    // file that is gone.
    void arm();
    bool fileHoldsHeldHistory() const;

    QString folder;
    QString path;
    QFileSystemWatcher watcher;
    QTimer quiet;
    QElapsedTimer burst;
    QByteArray lastSeen; // the file's bytes at the last check
};

#endif
