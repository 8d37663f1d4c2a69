// The loaders' results on their way to the walker, and the order in which
// line counts leave.
#include "outbox.h"

#include "engine/filematches.h"

void Outbox::clear()
{
    {
        std::lock_guard<std::mutex> locker(countMutex);
        pendingCounts.clear();
        nextReported = 0;
    }
    std::lock_guard<std::mutex> locker(outboxMutex);
    for (const ScanOutcome &outcome : qAsConst(posted))
        delete outcome.file;
    posted.clear();
}

void Outbox::post(ScanOutcome outcome)
{
    if (outcome.kind == ScanOutcome::Nothing)
        return;
    std::lock_guard<std::mutex> locker(outboxMutex);
    posted.append(std::move(outcome));
}

void Outbox::deliverCounts(quint64 first, const QVector<ScanOutcome> &outcomes)
{
    std::lock_guard<std::mutex> locker(countMutex);
    if (first != nextReported) {
        for (int k = 0; k < outcomes.size(); ++k)
            pendingCounts.insert(first + quint64(k), outcomes.at(k));
        return;
    }
    for (const ScanOutcome &outcome : outcomes) {
        post(outcome);
        ++nextReported;
    }
    for (auto next = pendingCounts.find(nextReported); next != pendingCounts.end();
         next = pendingCounts.find(nextReported)) {
        ScanOutcome outcome = std::move(next.value());
        pendingCounts.erase(next);
        post(std::move(outcome));
        ++nextReported;
    }
}

QVector<ScanOutcome> Outbox::takeAll()
{
    QVector<ScanOutcome> taken;
    std::lock_guard<std::mutex> locker(outboxMutex);
    taken.swap(posted);
    return taken;
}
