#include "threadcalls.h"

#include <cerrno>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {
// Measured on the build machine: sched_yield costs about 1.1 us, a counter
// step about 1 ns. Yielding at every 64th call keeps a scan of a
// million-line file from spending a second in the kernel while a busy
// thread still gives way many times per millisecond.
constexpr int kYieldInterval = 64;
thread_local int yieldCalls = 0;
thread_local int threadId = 0;
} // namespace

void yieldThread()
{
    if (++yieldCalls >= kYieldInterval) {
        yieldCalls = 0;
        sched_yield();
    }
}

int yieldInterval()
{
    return kYieldInterval;
}

void sleepUs(int us)
{
    if (us <= 0) {
        sched_yield();
        return;
    }
    struct timespec ts;
    ts.tv_sec = us / 1000000;
    ts.tv_nsec = long(us % 1000000) * 1000;
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
    }
}

void sleepMs(int ms)
{
    sleepUs(ms * 1000);
}

int currentThreadId()
{
    if (threadId == 0)
        threadId = int(syscall(SYS_gettid));
    return threadId;
}

void keepHeapPagesForSearches()
{
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
#endif
}
