#pragma once

/** Counts the heap allocations made on the calling thread while an object of this class lives.

    The test binary replaces the C allocation functions (which the framework's containers use
    directly) and the global operator new for this; other threads are never counted, so the MIDI
    output's own thread (its wire) does not disturb a count taken on the audio thread. Sanitizer
    builds keep their own malloc: there only operator new is seen. */
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    /** Allocations on this thread since this counter was made. */
    long count() const;

    /** False where malloc itself cannot be watched (sanitizer builds). */
    static bool seesEveryAllocation();

    /** False where not even operator new can be watched (ThreadSanitizer builds). */
    static bool seesOperatorNew();

    /** Stops counting on this thread while it lives: for work a counted call makes that is not
        the counted code's own (a simulated device's bookkeeping, for example). */
    class Paused
    {
    public:
        Paused();
        ~Paused();

        Paused (const Paused&) = delete;
        Paused& operator= (const Paused&) = delete;

    private:
        bool wasCounting;
    };

private:
    bool wasCounting;
    long countedBefore;
};
