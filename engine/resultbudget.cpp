// The bound on the result text a search holds ahead of its reader.
#include "resultbudget.h"

#include "engine/filematches.h"

void ResultBudget::setLimit(qint64 bytes)
{
    std::lock_guard<std::mutex> locker(mutex);
    limit = qMax<qint64>(0, bytes);
}

void ResultBudget::reset()
{
    std::lock_guard<std::mutex> locker(mutex);
    inUse = 0;
}

void ResultBudget::reserve(qint64 cost, const std::atomic<bool> &aborted)
{
    std::unique_lock<std::mutex> locker(mutex);
    const auto fits = [&] {
        return limit == 0 || inUse == 0 || inUse + cost <= limit || aborted.load(std::memory_order_acquire);
    };
    if (!fits()) {
        ++waiting;
        freed.wait(locker, fits);
        --waiting;
    }
    inUse += cost;
}

void ResultBudget::release(qint64 cost)
{
    std::lock_guard<std::mutex> locker(mutex);
    inUse -= cost;
    Q_ASSERT(inUse >= 0);
    // The waiting loaders wake once half the room is free, not at every
    // line taken: each wake-up is a system call per loader.
    if (waiting > 0 && inUse <= limit / 2)
        freed.notify_all();
}

void ResultBudget::wakeAll()
{
    std::lock_guard<std::mutex> locker(mutex);
    freed.notify_all();
}

qint64 ResultBudget::held()
{
    std::lock_guard<std::mutex> locker(mutex);
    return inUse;
}

qint64 ResultBudget::fileCost(const FileMatches &file)
{
    qint64 cost = lineCost(file.fileLine.size() + 2);
    for (const LineMatch &match : file.matches)
        cost += lineCost(match.resultLine().size());
    return cost;
}
