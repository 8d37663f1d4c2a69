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

// Main thread, at start-up before any other thread: lets the heap keep the
// pages a search frees and grow in larger steps. A search allocates and
// frees its hit lines on many threads at once; trimming the heap after
// frees and growing it again made the threads queue on the process's
// memory-map lock (about a tenth of a search with 500,000 hits).
void keepHeapPagesForSearches();

#endif
