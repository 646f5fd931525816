#pragma once

/** Counts, on the thread that makes it, the ways a thread can be kept waiting: switches out of
    its own accord (waiting for a lock, a condition or a sleep: the system counts them per
    thread) and yields of a spinning lock (the test binary puts its own sched_yield in front of
    the C library's, except in sanitizer builds, whose runtimes stand there themselves). */
class ThreadWaits
{
public:
    ThreadWaits();

    ThreadWaits (const ThreadWaits&) = delete;
    ThreadWaits& operator= (const ThreadWaits&) = delete;

    /** Since this object was made; -1 where the system does not count them. */
    long voluntarySwitches() const;
    /** Since this object was made; -1 where this build cannot see them. */
    long yields() const;

    /** False under ThreadSanitizer, whose runtime waits on locks of its own on any thread. */
    static bool switchesAreTheCodesOwn();

private:
    long switchesBefore;
    long yieldsBefore;
};
