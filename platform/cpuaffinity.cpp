#include "cpuaffinity.h"

#include <QThread>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <sched.h>

#include <vector>
#endif

int CpuAffinity::usableProcessors()
{
#ifdef Q_OS_LINUX
    // A fixed cpu_set_t holds 1024 processors; larger machines need a larger
    // set, which the call asks for with EINVAL.
    for (int cpus = CPU_SETSIZE; cpus <= 1 << 16; cpus *= 2) {
        const size_t bytes = CPU_ALLOC_SIZE(cpus);
        std::vector<unsigned long> storage(bytes / sizeof(unsigned long) + 1);
        cpu_set_t *set = reinterpret_cast<cpu_set_t *>(storage.data());
        if (sched_getaffinity(0, bytes, set) == 0) {
            const int n = CPU_COUNT_S(bytes, set);
            if (n > 0)
                return n;
            break;
        }
        if (errno != EINVAL)
            break;
    }
#endif
    return qMax(1, QThread::idealThreadCount());
}
