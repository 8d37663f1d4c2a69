#ifndef PROGRESSTHROTTLE_H
#define PROGRESSTHROTTLE_H

#include <QtGlobal>

#include <time.h>

// Lets one worker's progress reports (current entry, queue lengths, its
// running count) through at most once per interval. The spool keeps only
// the latest value of each, and the window reads them every 150 ms, while a
// queued signal per listed entry makes every pool thread queue up on Qt's
// post-event lock. The worker sends its final values when it ends. One
// throttle belongs to one thread.
class ProgressThrottle
{
public:
    explicit ProgressThrottle(int intervalMs = 20)
        : interval(qint64(intervalMs) * 1000000)
    {
    }

    // True when a report may go out now; the first call always says yes.
    bool due()
    {
        struct timespec ts;
        clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
        const qint64 now = qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
        if (now - last < interval)
            return false;
        last = now;
        return true;
    }

private:
    qint64 interval;
    qint64 last = -(qint64(1) << 62);
};

#endif
