#ifndef PROGRESSBOARD_H
#define PROGRESSBOARD_H

#include <QHash>
#include <QString>

#include <mutex>

// The latest progress of a search's workers, written by them and read by the
// walker, which alone signals it: the entry a worker is at, the queue
// lengths and each worker's running count. Queued signals emitted by every
// pool thread met on Qt's post-event lock, most of a search's futex calls.
// Pool threads.
class ProgressBoard
{
public:
    // What changed since the last take; empty fields did not.
    struct Changes
    {
        QString entry;
        int dirQueue = -1;      // -1: unchanged
        int fileQueue = -1;     // -1: unchanged
        QHash<int, int> counts; // thread id -> running count
    };

    // Engine thread, while no worker runs.
    void clear();
    // Workers.
    void entry(const QString &path);
    void queues(int dirQueue, int fileQueue);
    void fileQueue(int queued);
    void count(int threadId, int count);
    // Walker: what the workers wrote since the last take.
    Changes take();

private:
    std::mutex mutex; // guards latest, taken alone
    Changes latest;
};

#endif
