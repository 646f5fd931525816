/*
 * Measures waiting as the difference between two readings of per-thread totals, one taken at
 * construction and one at the query. Both must therefore happen on the same thread.
 */
#include "ThreadWaits.h"

#if defined(__linux__)
 #include <sys/resource.h>
 #include <sys/syscall.h>
 #include <unistd.h>
#endif

#if defined(__SANITIZE_THREAD__)
 #define QUORIX_THREAD_SANITIZER 1
#elif defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define QUORIX_THREAD_SANITIZER 1
 #endif
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(QUORIX_THREAD_SANITIZER)
 #define QUORIX_WATCH_YIELDS 0
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define QUORIX_WATCH_YIELDS 0
 #endif
#endif

#if ! defined(QUORIX_WATCH_YIELDS) && defined(__linux__)
 #define QUORIX_WATCH_YIELDS 1
#elif ! defined(QUORIX_WATCH_YIELDS)
 #define QUORIX_WATCH_YIELDS 0
#endif

namespace
{
thread_local long yieldsOnThisThread = 0;

long switchesOfThisThread()
{
#if defined(__linux__)
    rusage usage {};

    // ru_nvcsw leaves out preemption, which the system counts separately.
    if (getrusage (RUSAGE_THREAD, &usage) == 0)
        return usage.ru_nvcsw;
#endif
    return -1;
}
}

#if QUORIX_WATCH_YIELDS
extern "C" int sched_yield()
{
    ++yieldsOnThisThread;
    // Asks the kernel directly, since calling sched_yield by name would enter this function again.
    return (int) syscall (SYS_sched_yield);
}
#endif

ThreadWaits::ThreadWaits()
    : switchesBefore (switchesOfThisThread()), yieldsBefore (yieldsOnThisThread)
{
}

long ThreadWaits::voluntarySwitches() const
{
    const long now = switchesOfThisThread();
    // If either reading failed, a difference would mean nothing: 5 - (-1) would report 6 switches.
    return now < 0 || switchesBefore < 0 ? -1 : now - switchesBefore;
}

long ThreadWaits::yields() const
{
    return QUORIX_WATCH_YIELDS ? yieldsOnThisThread - yieldsBefore : -1;
}

bool ThreadWaits::switchesAreTheCodesOwn()
{
#if defined(QUORIX_THREAD_SANITIZER)
    return false;
#else
    return true;
#endif
}
