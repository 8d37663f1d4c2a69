#ifndef THREADHANDOVER_H
#define THREADHANDOVER_H

// Marks an object that passes from one thread to another through Qt's event
// queue. Qt Core is not built with ThreadSanitizer, so the tool cannot see
// that queue's locks and takes the receiver's first write (a QList detaching,
// say) for a race. The sender releases the object just before posting it, the
// receiver acquires it on arrival; in other builds both are empty.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void *addr);
extern "C" void __tsan_release(void *addr);
inline void handOverRelease(const void *object)
{
    __tsan_release(const_cast<void *>(object));
}
inline void handOverAcquire(const void *object)
{
    __tsan_acquire(const_cast<void *>(object));
}
#else
inline void handOverRelease(const void *) {}
inline void handOverAcquire(const void *) {}
#endif

#endif
