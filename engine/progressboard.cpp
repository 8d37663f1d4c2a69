// The workers' latest progress, waiting for the walker to signal it.
#include "progressboard.h"

void ProgressBoard::clear()
{
    std::lock_guard<std::mutex> locker(mutex);
    latest = Changes();
}

void ProgressBoard::entry(const QString &path)
{
    std::lock_guard<std::mutex> locker(mutex);
    latest.entry = path;
}

void ProgressBoard::queues(int dirQueue, int fileQueue)
{
    std::lock_guard<std::mutex> locker(mutex);
    latest.dirQueue = dirQueue;
    latest.fileQueue = fileQueue;
}

void ProgressBoard::fileQueue(int queued)
{
    std::lock_guard<std::mutex> locker(mutex);
    latest.fileQueue = queued;
}

void ProgressBoard::count(int threadId, int count)
{
    std::lock_guard<std::mutex> locker(mutex);
    latest.counts.insert(threadId, count);
}

ProgressBoard::Changes ProgressBoard::take()
{
    Changes taken;
    std::lock_guard<std::mutex> locker(mutex);
    std::swap(taken, latest);
    return taken;
}
