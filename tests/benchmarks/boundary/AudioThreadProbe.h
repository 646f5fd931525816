#pragma once

/** Counts, on a thread that asks for it, how often it had to wait for a mutex and for how long.

    The program puts its own pthread_mutex_lock in front of the C library's, so the waits inside
    every library loaded into it (a plug-in with its own copy of the framework included) are
    seen: a lock that is free is taken at once and costs nothing here; only a lock held by
    another thread counts. Spin locks never reach pthread_mutex_lock and are not seen. */
class AudioThreadProbe
{
public:
    struct Waits
    {
        long count = 0;
        double microseconds = 0.0;
    };

    /** Watches the calling thread while it lives. */
    class Watch
    {
    public:
        Watch();
        ~Watch();

        Watch (const Watch&) = delete;
        Watch& operator= (const Watch&) = delete;

        /** The waits on this thread since this watch began. */
        Waits waits() const;

    private:
        bool wasWatching;
        Waits before;
    };

    /** Whether a wait for a mutex held by another thread is seen (checked once, with a real one). */
    static bool seesLockWaits();
};
