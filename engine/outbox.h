#ifndef OUTBOX_H
#define OUTBOX_H

#include <QHash>
#include <QVector>

#include <mutex>

#include "engine/scanoutcome.h"

// The loaders' results waiting to be signalled by the walker. Loaders hand
// their results over instead of emitting them: signals emitted by many
// threads at once queue on Qt's locks of their one sender and receiver.
// Results leave in the order they were posted; in the line-count mode the
// outcomes leave in the order of the tickets their files were taken with,
// so a folder's files stay together as the walk queued them.
class Outbox
{
public:
    // Engine thread, while no worker runs.
    void clear();
    // Loader thread: queues a result (Nothing is dropped).
    void post(ScanOutcome outcome);
    // Loader thread: the outcomes of the files with the tickets from first
    // on, one each; posts every outcome whose turn has come, in ticket
    // order, and keeps the others until theirs.
    void deliverCounts(quint64 first, const QVector<ScanOutcome> &outcomes);
    // Walker thread: everything posted so far, oldest first.
    QVector<ScanOutcome> takeAll();

private:
    std::mutex outboxMutex; // guards posted
    QVector<ScanOutcome> posted;
    // Held while counts are posted in their turn, so the outcomes of two
    // loaders are posted in ticket order too; taken before outboxMutex.
    std::mutex countMutex;                     // guards pendingCounts, nextReported
    QHash<quint64, ScanOutcome> pendingCounts; // counted ahead of an earlier ticket
    quint64 nextReported = 0;                  // the ticket whose outcome is posted next
};

#endif
