#ifndef FILEQUEUE_H
#define FILEQUEUE_H

#include <QSemaphore>
#include <QStringList>

#include <atomic>
#include <mutex>

// The files of one search waiting to be scanned or counted, in the order
// the walk queued them. Walkers append, loaders take a few at a time (one
// permit each) and give back what they will not scan themselves. Every take
// is numbered in queue order (its ticket), so the line-count mode reports
// the counts in that order. Pool threads; one permit per queued file, and
// the wind-down adds permits without files to wake the loaders that wait.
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
    // Walkers; the append and its permits go together.
    void queue(const QString &path);
    void queue(const QStringList &paths);
    // Loader: waits for a permit and takes the next file, and while the
    // queue is long up to mostPerTake - 1 more, so that the loaders do not
    // meet at the lock and the semaphore for every file. A permit without a
    // file (a wake-up) gives an empty take, and so does done set while no
    // permit comes (see FolderQueue::take).
    Take take(int loaders, const std::atomic<bool> &done);
    // Loader: files taken but not scanned go back to the front of the queue,
    // in their order, with their permits.
    void giveBack(const QStringList &paths);
    int size();
    void wake(int n) { permits.release(n); }
    void drain();

    static constexpr int mostPerTake = 8;

private:
    std::mutex mutex; // guards queued, nextTicket and each release that goes with an append
    QStringList queued;
    quint64 nextTicket = 0; // the queue place of the next file taken
    QSemaphore permits;
};

#endif
