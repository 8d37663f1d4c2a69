#include "threadpooltask.h"

#include <QThreadPool>

ThreadPoolTask::ThreadPoolTask(QThreadPool *pool, bool replicate)
    : pool(pool)
    , replicate(replicate)
{
    setAutoDelete(false);
}

// Pool thread.
void ThreadPoolTask::run()
{
    bool spread;
    {
        std::lock_guard<std::mutex> locker(mutex);
        spread = replicate;
    }
    // The next run is counted before it can begin, so that this run's end
    // never sees the count at zero while another run is on its way.
    if (spread) {
        runs.ref();
        if (!pool->tryStart(this))
            runs.deref();
    }
    emit start();
    if (!runs.deref())
        delete this;
}
