// The folder queue of a search and the links its walk met.
#include "folderqueue.h"

void drainPermits(QSemaphore &sem)
{
    for (int n = sem.available(); n > 0; n = sem.available())
        if (sem.tryAcquire(n))
            return;
}

void FolderQueue::clear()
{
    {
        std::lock_guard<std::mutex> locker(mutex);
        dirs.clear();
        ancestors.clear();
        busy = 0;
        drainPermits(permits);
    }
    links.reset();
}

void FolderQueue::queue(const QString &dir, const DirAncestor::Ptr &above)
{
    if (!above)
        links.addRoot(dir);
    std::lock_guard<std::mutex> locker(mutex);
    dirs.append(dir);
    ancestors.append(above);
    permits.release();
}

void FolderQueue::queueListed(const QStringList &found, const DirAncestor::Ptr &above)
{
    std::lock_guard<std::mutex> locker(mutex);
    if (!found.isEmpty()) {
        dirs.append(found);
        for (int i = 0; i < found.size(); ++i)
            ancestors.append(above);
        permits.release(found.size());
    }
    // In the same step: the walker sees the folders queued and this walker
    // idle at once.
    --busy;
}

// A waiting worker looks at done this often: idle workers wake a few
// times a second at most, and only while the search ends.
static constexpr int doneLookMs = 20;

bool acquireUnlessDone(QSemaphore &sem, const std::atomic<bool> &done)
{
    while (!sem.tryAcquire(1, doneLookMs))
        if (done.load(std::memory_order_acquire))
            return false;
    return true;
}

FolderQueue::Taken FolderQueue::take(const std::atomic<bool> &done)
{
    Taken taken;
    if (!acquireUnlessDone(permits, done))
        return taken;
    // Taking the entry and becoming busy are one step, so the walker never
    // sees an empty queue while this folder is pending.
    std::lock_guard<std::mutex> locker(mutex);
    taken.queued = dirs.size();
    if (taken.queued > 0) {
        taken.dir = dirs.takeFirst();
        taken.above = ancestors.takeFirst();
        ++busy;
    }
    return taken;
}

bool FolderQueue::tryTake(Taken *taken)
{
    if (!permits.tryAcquire())
        return false;
    std::lock_guard<std::mutex> locker(mutex);
    taken->queued = dirs.size();
    if (taken->queued == 0)
        return false;
    taken->dir = dirs.takeFirst();
    taken->above = ancestors.takeFirst();
    ++busy;
    return true;
}

int FolderQueue::size()
{
    std::lock_guard<std::mutex> locker(mutex);
    return dirs.size();
}

FolderQueue::State FolderQueue::state()
{
    std::lock_guard<std::mutex> locker(mutex);
    return {permits.available(), dirs.size(), busy};
}

void FolderQueue::drain()
{
    drainPermits(permits);
}
