#ifndef FILEQUEUE_H
#define FILEQUEUE_H

#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>

// The files of one search waiting to be scanned or counted, in the order
// the walk queued them. Walkers append a folder's files at once, loaders
// take a few at a time and give back what they will not scan themselves.
// Every take is numbered in queue order (its ticket), so the line-count mode
// reports the counts in that order. Pool threads. A loader waits on a
// condition variable under the queue's own lock, and an append wakes only as
// many waiting loaders as it brings files: a semaphore released per batch
// woke every waiter, and a timed wait woke idle loaders every few
// milliseconds.
class FileQueue
{
public:
    // Files taken by one loader; ticket is the queue place of the first.
    struct Take
    {
        QStringList paths;
        quint64 ticket = 0;
        int queued = 0; // files in the queue before the take
    };

    // Engine thread, while no worker runs.
    void clear();
    // Walkers.
    void queue(const QString &path);
    void queue(const QStringList &paths);
    // Loader: waits for a file and takes it, and while the queue is long up
    // to mostPerTake - 1 more, so that the loaders do not meet at the lock
    // for every file. Gives an empty take once done is set (and the waiters
    // were woken, wakeWaiting) or the queue was drained by an abort, while
    // no file is queued.
    Take take(int loaders, const std::atomic<bool> &done);
    // Loader: files taken but not scanned go back to the front of the queue,
    // in their order.
    void giveBack(const QStringList &paths);
    int size();
    // The wind-down, after done was set: every waiting loader looks again.
    void wakeWaiting();
    // An abort: no file is handed out any more, waiting loaders wake at once.
    void drain();

    static constexpr int mostPerTake = 8;

private:
    void wakeFor(int files);

    std::mutex mutex;                // guards the four below
    std::condition_variable arrived; // waited on under mutex by the loaders
    QStringList queued;
    quint64 nextTicket = 0; // the queue place of the next file taken
    int waiting = 0;        // loaders waiting on arrived
    bool drained = false;   // set by an abort until clear()
};

#endif
