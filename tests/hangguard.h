#ifndef HANGGUARD_H
#define HANGGUARD_H

// A guard for tests that put fifos and devices where a file is expected: a
// reader that wrongly waits on one must fail the test, not hang the run.

#include <QByteArray>
#include <QList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// While it lives, a thread waits `seconds`; then it opens each fifo's
// writing end once and closes it, so a reader blocked in its open or read
// sees the end of the file, and rescued() tells the test (the open succeeds
// only while a reader holds the fifo open); if the guarded step still has
// not ended a few seconds later (a device read without end), the whole run
// stops with a message.
class HangGuard
{
public:
    explicit HangGuard(QList<QByteArray> fifos, int seconds = 5)
        : fifos(std::move(fifos))
        , watcher([this, seconds] { watch(seconds); })
    {
    }
    ~HangGuard()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        wake.notify_all();
        watcher.join();
    }
    HangGuard(const HangGuard &) = delete;
    HangGuard &operator=(const HangGuard &) = delete;

    // Whether a reader was found waiting on a fifo.
    bool rescued() const { return found; }

    static bool makeFifo(const QByteArray &path) { return mkfifo(path.constData(), 0600) == 0; }

private:
    void watch(int seconds)
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (wake.wait_for(lock, std::chrono::seconds(seconds), [this] { return done; }))
            return;
        for (const QByteArray &fifo : fifos) {
            const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                found = true;
                ::close(fd);
            }
        }
        if (wake.wait_for(lock, std::chrono::seconds(10), [this] { return done; }))
            return;
        std::fprintf(stderr, "HangGuard: a reader still waits after %d s\n", seconds + 10);
        std::_Exit(3);
    }

    QList<QByteArray> fifos;
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::atomic<bool> found{false};
    std::thread watcher;
};

#endif
