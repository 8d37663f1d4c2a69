#ifndef SAVEJOURNAL_H
#define SAVEJOURNAL_H

#include <QString>
#include <QVector>

#include "platform/filereplace.h"

// Markers of saves under way, one small file each in a folder of the
// program's own (never beside the user's file): a save that a crash or a
// kill interrupts leaves its marker, which names the file, its ".bak" and
// the temporaries the save was writing. The next start, or the next look at
// that file, finds it: the temporaries are removed and the user is told.
// Any writer of the user's files (the preview's save, the replace) keeps one
// marker per file it writes. Main thread only.
class SaveJournal
{
public:
    struct Interrupted
    {
        QString path;   // the file saved, in shown form (NativePath)
        QString backup; // its ".bak", in shown form
        bool touched;   // the file itself was being changed; its ".bak" was complete by then
        QString marker; // the marker's file
    };

    // folder: the program's data folder; the markers go in its "saves/".
    explicit SaveJournal(const QString &folder);

    // Records that a save of path by plan begins, on disk before it returns.
    // Returns the marker, or an empty name when none could be written (the
    // save goes on: a marker only helps to clear up after a crash).
    QString begin(const QString &path, const FileReplace::Plan &plan);
    // The save's ".bak" is complete and the file itself is about to change.
    void touching(const QString &marker);
    // The save ended, well or not: its marker goes.
    void end(const QString &marker);

    // The saves that ended without end(): markers of processes that no
    // longer run. Their temporaries are removed here; the markers stay
    // until forget().
    QVector<Interrupted> interrupted() const;
    void forget(const Interrupted &save) const;

private:
    bool writeMarker(const QString &marker, const QByteArray &phase) const;

    QString folder;
    QByteArray pending; // the marker's text after its phase line, of the save under way
    int saves = 0;      // markers this journal made, for their names
};

#endif
