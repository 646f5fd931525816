/*
 * Keeps a path flipping between a plain file and a named pipe. The constructor makes both and
 * forks a child that exchanges their names in a tight loop; stop() signals the child, collects its
 * swap count through an anonymous pipe and reaps it.
 */
#include "PlaceSwapper.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
volatile sig_atomic_t stopping = 0;

void stopSwapping (int)
{
    stopping = 1;
}

[[noreturn]] void swapUntilStopped (const std::string& place, const std::string& side, int countOut)
{
    ::signal (SIGTERM, &stopSwapping);
    long swaps = 0;

    // The pipe and the file trade names: the pipe is always reachable under one of them.
    while (stopping == 0)
        if (::renameat2 (AT_FDCWD, side.c_str(), AT_FDCWD, place.c_str(), RENAME_EXCHANGE) == 0)
            ++swaps;

    (void) ::write (countOut, &swaps, sizeof (swaps));
    ::_exit (0);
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
    int fds[2];

    if (! place.replaceWithText ("a plain file") || ::mkfifo (side.c_str(), 0600) != 0 || ::pipe (fds) != 0)
        return;

    child = ::fork();

    if (child == 0)
    {
        ::close (fds[0]);
        swapUntilStopped (path, side, fds[1]);
    }

    ::close (fds[1]);
    countPipe = fds[0];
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
        ::kill (child, SIGTERM);

        // The parent closed its write end, so a child that died without reporting gives end of
        // file here, not an endless wait.
        if (::read (countPipe, &swaps, sizeof (swaps)) != (ssize_t) sizeof (swaps))
            swaps = 0;

        int status = 0;
        ::waitpid (child, &status, 0);
    }

    if (countPipe >= 0)
        ::close (countPipe);

    // Reset so that a second call, such as the destructor's after an explicit stop, signals
    // nothing and returns 0.
    child = -1;
    countPipe = -1;
    return swaps;
}

void PlaceSwapper::releaseBlockedReaders (const juce::File& place)
{
    for (const auto& name : { place.getFullPathName().toStdString(), sideOf (place) })
    {
        // Opening for writing lets a reader blocked in open go on; with no reader, O_NONBLOCK
        // makes the pipe's open fail at once instead of hanging.
        const int fd = ::open (name.c_str(), O_WRONLY | O_NONBLOCK);

        if (fd >= 0)
            ::close (fd);
    }
}
