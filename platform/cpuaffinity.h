#ifndef CPUAFFINITY_H
#define CPUAFFINITY_H

// The processors this process may run on. A search sizes its pool from them:
// under `taskset -c 0,1` or a container's CPU set the machine's core count
// would start threads that only take turns on the same two processors.
class CpuAffinity
{
public:
    // Processors in the calling thread's affinity mask (threads inherit the
    // mask of the thread that creates them); the machine's count where the
    // system gives no mask. At least 1. Any thread.
    static int usableProcessors();
};

#endif
