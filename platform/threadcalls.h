#ifndef THREADCALLS_H
#define THREADCALLS_H

// The thread calls the search workers need: a yield of the time slice, short
// sleeps and a per-thread integer id. Safe on any thread.

// Offers the processor to other ready threads. The call is made at every
// listed entry and every scanned line, so it is cheap: only every
// yieldInterval() calls of a thread reach the operating system (a real
// sched_yield costs about a microsecond on a busy machine).
void yieldThread();
int yieldInterval();

void sleepMs(int ms);
void sleepUs(int us);

// The operating system's id of the calling thread (stable for its life).
int currentThreadId();

#endif
