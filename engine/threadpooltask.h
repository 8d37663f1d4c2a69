#ifndef THREADPOOLTASK_H
#define THREADPOOLTASK_H

#include <QAtomicInt>
#include <QObject>
#include <QRunnable>
#include <atomic>
#include <mutex>

class QThreadPool;

// A unit of pool work without work of its own: each run re-emits start() on
// the pool thread that runs it, where a direct connection does the work.
// With replicate set, every run first tries to start one more concurrent run
// of the same task, so the task spreads over every free thread of the pool.
// The task deletes itself after its last run has ended. It counts its runs
// itself instead of using the pool's auto-deletion: Qt 5.15 deletes an
// auto-deleting runnable when its first run ends, under its other runs.
class ThreadPoolTask : public QObject, public QRunnable
{
    Q_OBJECT
public:
    // stopped, when given, ends the spreading once it is true: runs started
    // after that start no further run. It outlives the task.
    ThreadPoolTask(QThreadPool *pool, bool replicate, const std::atomic<bool> *stopped = nullptr);

    void run() override;

signals:
    void start();

private:
    std::mutex mutex;  // guards replicate
    QThreadPool *pool; // not owned
    bool replicate;
    const std::atomic<bool> *stopped;
    // Runs started or about to start; the first is the owner's one start.
    QAtomicInt runs = 1;
};

#endif
