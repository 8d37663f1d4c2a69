// The file queue of a search: the walkers' appends, the loaders' takes and
// give-backs, and the tickets that number the takes.
#include "filequeue.h"

void FileQueue::clear()
{
    std::lock_guard<std::mutex> locker(mutex);
    queued.clear();
    nextTicket = 0;
    drained = false;
}

// Under mutex: one waiter per file brought, all when there are more files
// than waiters. Without waiters nothing is signalled, which costs no system
// call.
void FileQueue::wakeFor(int files)
{
    if (waiting == 0 || files <= 0)
        return;
    if (files >= waiting) {
        arrived.notify_all();
    } else {
        for (int k = 0; k < files; ++k)
            arrived.notify_one();
    }
}

void FileQueue::queue(const QString &path)
{
    std::lock_guard<std::mutex> locker(mutex);
    if (drained)
        return;
    queued.append(path);
    wakeFor(1);
}

void FileQueue::queue(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    std::lock_guard<std::mutex> locker(mutex);
    if (drained)
        return;
    queued.append(paths);
    wakeFor(paths.size());
}

FileQueue::Take FileQueue::take(int loaders, const std::atomic<bool> &done)
{
    Take taken;
    std::unique_lock<std::mutex> locker(mutex);
    if (queued.isEmpty() && !drained && !done.load(std::memory_order_acquire)) {
        ++waiting;
        arrived.wait(locker,
                     [&] { return !queued.isEmpty() || drained || done.load(std::memory_order_acquire); });
        --waiting;
    }
    if (drained)
        return taken;
    taken.queued = queued.size();
    const int more = qMin(mostPerTake - 1, (taken.queued - 1) / qMax(loaders, 1));
    const int n = qMin(taken.queued, 1 + qMax(0, more));
    taken.paths.reserve(n);
    for (int k = 0; k < n; ++k)
        taken.paths.append(queued.takeFirst());
    taken.ticket = nextTicket;
    nextTicket += quint64(n);
    return taken;
}

void FileQueue::giveBack(const QStringList &paths)
{
    std::lock_guard<std::mutex> locker(mutex);
    if (drained)
        return;
    for (int k = paths.size() - 1; k >= 0; --k)
        queued.prepend(paths.at(k));
    wakeFor(paths.size());
}

int FileQueue::size()
{
    std::lock_guard<std::mutex> locker(mutex);
    return queued.size();
}

void FileQueue::wakeWaiting()
{
    std::lock_guard<std::mutex> locker(mutex);
    arrived.notify_all();
}

void FileQueue::drain()
{
    std::lock_guard<std::mutex> locker(mutex);
    drained = true;
    queued.clear();
    arrived.notify_all();
}
