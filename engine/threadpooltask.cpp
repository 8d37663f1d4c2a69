// A pool task that re-emits its start on every run and may spread itself
// over the free threads of its pool.
#include "threadpooltask.h"

#include <QThreadPool>

ThreadPoolTask::ThreadPoolTask(QThreadPool *pool, bool replicate, const std::atomic<bool> *stopped)
    : pool(pool)
    , replicate(replicate)
    , stopped(stopped)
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
    if (spread && !(stopped && stopped->load(std::memory_order_acquire))) {
        runs.ref();
        if (!pool->tryStart(this))
            runs.deref();
    }
    emit start();
    if (!runs.deref())
        delete this;
}
