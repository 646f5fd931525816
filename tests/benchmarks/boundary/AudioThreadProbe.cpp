/*
 * Defines the program's own pthread_mutex_lock and measures how long a watching thread is blocked
 * in it. The tallies are per thread and only ever grow; a Watch notes them when it starts and
 * reports the difference, so no reset or locking is needed.
 */
#include "AudioThreadProbe.h"

#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace
{
thread_local bool watching = false;
thread_local long waitCount = 0;
thread_local double waitMicroseconds = 0.0;

using LockFunction = int (*) (pthread_mutex_t*);
std::atomic<LockFunction> libraryLock { nullptr };

LockFunction realLock()
{
    auto lock = libraryLock.load (std::memory_order_acquire);

    if (lock == nullptr)
    {
        // RTLD_NEXT finds the definition after this one; calling the function by name would
        // recurse. Threads racing here look up the same function, so a double store does no harm.
        lock = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        libraryLock.store (lock, std::memory_order_release);
    }

    return lock;
}
}

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (! watching)
        return realLock() (mutex);

    // Any result but 0, an error included, goes on to the real lock, whose result the caller gets.
    if (pthread_mutex_trylock (mutex) == 0)
        return 0;

    const auto start = std::chrono::steady_clock::now();
    const int result = realLock() (mutex);
    ++waitCount;
    waitMicroseconds += std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count();
    return result;
}

// The earlier flag is kept so that the end of a nested watch leaves the outer one watching.
AudioThreadProbe::Watch::Watch()
    : wasWatching (watching), before { waitCount, waitMicroseconds }
{
    watching = true;
}

AudioThreadProbe::Watch::~Watch()
{
    watching = wasWatching;
}

AudioThreadProbe::Waits AudioThreadProbe::Watch::waits() const
{
    return { waitCount - before.count, waitMicroseconds - before.microseconds };
}

bool AudioThreadProbe::seesLockWaits()
{
    static const bool seen = []
    {
        std::mutex held;
        std::atomic<bool> locked { false };

        std::thread holder ([&]
        {
            const std::lock_guard<std::mutex> guard (held);
            locked = true;
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        });

        // Without this wait the lock below could be taken before the holder has it, and nothing
        // would be counted.
        while (! locked)
            std::this_thread::yield();

        long counted = 0;

        {
            const Watch watch;
            held.lock();
            held.unlock();
            counted = watch.waits().count;
        }

        holder.join();
        return counted == 1;
    }();

    return seen;
}
