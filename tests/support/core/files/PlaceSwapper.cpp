#include "PlaceSwapper.h"

#include <csignal>
#include <cstdio>
#include <new>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The child counts in memory it shares with the test and is ended by SIGKILL, never through a
// handler of its own: ThreadSanitizer's runtime holds a handled signal back until the thread next
// calls into the runtime, which this loop of bare system calls never does, so a handler would
// never run there and stop() would wait for ever.
[[noreturn]] void swapUntilKilled (const std::string& place, const std::string& side, std::atomic<long>& swaps)
{
    // The pipe and the file trade names: the pipe is always reachable under one of them.
    for (;;)
        if (::renameat2 (AT_FDCWD, side.c_str(), AT_FDCWD, place.c_str(), RENAME_EXCHANGE) == 0)
            swaps.fetch_add (1, std::memory_order_relaxed);
}

std::string sideOf (const juce::File& place)
{
    return place.getFullPathName().toStdString() + ".swap";
}
}

PlaceSwapper::PlaceSwapper (const juce::File& place)
    : where (place)
{
    const auto path = place.getFullPathName().toStdString();
    const auto side = sideOf (place);

    if (! place.replaceWithText ("a plain file") || ::mkfifo (side.c_str(), 0600) != 0)
        return;

    void* shared = ::mmap (nullptr, sizeof (std::atomic<long>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);

    if (shared == MAP_FAILED)
        return;

    swapCount = new (shared) std::atomic<long> (0);
    child = ::fork();

    if (child == 0)
        swapUntilKilled (path, side, *swapCount);
}

PlaceSwapper::~PlaceSwapper()
{
    stop();
}

long PlaceSwapper::stop()
{
    long swaps = 0;

    if (child > 0)
    {
        ::kill (child, SIGKILL);
        int status = 0;
        ::waitpid (child, &status, 0);
        swaps = swapCount->load();
    }

    if (swapCount != nullptr)
        ::munmap (swapCount, sizeof (std::atomic<long>));

    child = -1;
    swapCount = nullptr;
    return swaps;
}

void PlaceSwapper::releaseBlockedReaders (const juce::File& place)
{
    for (const auto& name : { place.getFullPathName().toStdString(), sideOf (place) })
    {
        const int fd = ::open (name.c_str(), O_WRONLY | O_NONBLOCK);

        if (fd >= 0)
            ::close (fd);
    }
}
