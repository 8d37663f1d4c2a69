#include "threadpooltask.h"

#include <QMutexLocker>
#include <QThreadPool>

ThreadPoolTask::ThreadPoolTask(QThreadPool *pool, bool replicate)
    : pool(pool), replicate(replicate)
{
    setAutoDelete(true);
}

// Pool thread.
void ThreadPoolTask::run()
{
    bool spread;
    {
        QMutexLocker locker(&mutex);
        spread = replicate;
    }
    if (spread)
        pool->tryStart(this);
    emit start();
}
