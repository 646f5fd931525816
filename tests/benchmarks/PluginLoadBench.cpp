// What a host pays to bring the plug-in up, and to make and drop an instance of it.
//
// The two differ by far, and one process cannot measure the first twice: a library once loaded
// stays mapped after dlclose (the framework's thread-local and unique symbols pin it), so every
// round after the first would only make an instance. The first load is therefore measured in a
// fresh child process each round; instances are measured apart, with the library kept loaded.

#include <benchmark/benchmark.h>

#include "tests/support/common/TestHome.h"
#include "tools/vsthost/VstHost.h"

#include <chrono>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

// The plug-in reads and writes its files under HOME; keep them out of the real home.
void useScratchHome()
{
    static const juce::File home = useTemporaryHome();
    juce::ignoreUnused (home);
}

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

struct ChildTimes
{
    double loadAndOpen = -1.0;   // seconds; negative when the child failed
    double closeAndUnload = -1.0;
};

/** Loads, opens, closes and unloads the plug-in in a child process that has never seen it. */
ChildTimes timeInFreshProcess()
{
    int pipeEnds[2];

    if (pipe (pipeEnds) != 0)
        return {};

    const pid_t child = fork();

    if (child == 0)
    {
        close (pipeEnds[0]);
        ChildTimes times;
        VstHost host;
        auto start = Clock::now();

        if (host.load (QUORIX_PLUGIN_PATH))
        {
            host.open();
            times.loadAndOpen = secondsSince (start);
            start = Clock::now();
            host.unload();
            times.closeAndUnload = secondsSince (start);
        }

        const bool written = write (pipeEnds[1], &times, sizeof (times)) == (ssize_t) sizeof (times);
        _exit (written ? 0 : 1);   // no static destructors: the measured part is over
    }

    close (pipeEnds[1]);
    ChildTimes times;

    if (child < 0 || read (pipeEnds[0], &times, sizeof (times)) != (ssize_t) sizeof (times))
        times = {};

    close (pipeEnds[0]);

    if (child > 0)
        waitpid (child, nullptr, 0);

    return times;
}

void BM_FirstLoadInAFreshProcess (benchmark::State& state)
{
    useScratchHome();
    double closing = 0.0;

    for (auto _ : state)
    {
        const auto times = timeInFreshProcess();

        if (times.loadAndOpen < 0.0)
        {
            state.SkipWithError ("the plug-in did not load in the child process");
            break;
        }

        state.SetIterationTime (times.loadAndOpen);
        closing += times.closeAndUnload;
    }

    if (state.iterations() > 0)
        state.counters["close_and_unload_ms"] = closing / (double) state.iterations() * 1000.0;
}
BENCHMARK (BM_FirstLoadInAFreshProcess)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (10);

void BM_InstanceWithTheLibraryLoaded (benchmark::State& state)
{
    useScratchHome();

    // Holds the library (and the framework in it) for the whole run, as a host does once the
    // first instance is up: what follows is the entry point, open and close of one instance.
    VstHost resident;

    if (! resident.load (QUORIX_PLUGIN_PATH))
    {
        state.SkipWithError (("cannot load the plug-in: " + resident.lastError()).c_str());
        return;
    }

    resident.open();

    for (auto _ : state)
    {
        VstHost host;

        if (! host.load (QUORIX_PLUGIN_PATH))
        {
            state.SkipWithError (("cannot load the plug-in: " + host.lastError()).c_str());
            break;
        }

        host.open();
        host.close();
    }

    resident.unload();
}
BENCHMARK (BM_InstanceWithTheLibraryLoaded)->Unit (benchmark::kMillisecond);
} // namespace
