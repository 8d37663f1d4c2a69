// The file queue of a search: the walkers' appends, the loaders' takes and
// give-backs, and the tickets that number the takes.
#include "filequeue.h"

#include "engine/folderqueue.h"

void FileQueue::clear()
{
    std::lock_guard<std::mutex> locker(mutex);
    queued.clear();
    nextTicket = 0;
    drainPermits(permits);
}

void FileQueue::queue(const QString &path)
{
    std::lock_guard<std::mutex> locker(mutex);
    queued.append(path);
    permits.release();
}

// One release for all: in Qt 5.15 every release while permits are left
// costs a system call, and one per file made the walkers queue up here.
void FileQueue::queue(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    std::lock_guard<std::mutex> locker(mutex);
    queued.append(paths);
    permits.release(paths.size());
}

FileQueue::Take FileQueue::take(int loaders, const std::atomic<bool> &done)
{
    if (!acquireUnlessDone(permits, done))
        return {};
    int more = qMin(mostPerTake - 1, permits.available() / qMax(loaders, 1));
    if (more > 0 && !permits.tryAcquire(more))
        more = 0;
    Take taken;
    std::lock_guard<std::mutex> locker(mutex);
    taken.queued = queued.size();
    const int n = qMin(taken.queued, 1 + more);
    for (int k = 0; k < n; ++k)
        taken.paths.append(queued.takeFirst());
    taken.ticket = nextTicket;
    nextTicket += quint64(n);
    return taken;
}

void FileQueue::giveBack(const QStringList &paths)
{
    std::lock_guard<std::mutex> locker(mutex);
    for (int k = paths.size() - 1; k >= 0; --k)
        queued.prepend(paths.at(k));
    permits.release(paths.size());
}

int FileQueue::size()
{
    std::lock_guard<std::mutex> locker(mutex);
    return queued.size();
}

void FileQueue::drain()
{
    drainPermits(permits);
}
