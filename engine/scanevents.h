#ifndef SCANEVENTS_H
#define SCANEVENTS_H

#include <QString>

// What the walkers report as they go, on the pool thread that finds it. The
// engine passes each on as its signal of the same meaning: errors and
// warnings at once, the progress through its board, which the walker signals.
class ScanEvents
{
public:
    virtual ~ScanEvents() = default;
    virtual void error(const QString &message) = 0;
    virtual void warning(const QString &message) = 0;
    // The entry the worker is at, for the progress display.
    virtual void currentEntry(const QString &path) = 0;
    // The running count of entries a worker listed (or files it took).
    virtual void workerCount(int threadId, int count) = 0;
};

#endif
