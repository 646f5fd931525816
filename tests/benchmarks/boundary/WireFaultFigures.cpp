#include "WireFaultFigures.h"

#include "WireScenarios.h"

#include <algorithm>
#include <cstdio>

namespace
{
double at (std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;

    std::sort (values.begin(), values.end());
    return values[(size_t) std::min ((double) values.size() - 1, fraction * (double) values.size())];
}

void printDelayedAutomation()
{
    std::printf ("\nDelayed automation: a ramp of 300 host values over 3 s on one parameter; arrival minus its"
                 " delayed time (negative: early)\n");
    std::printf ("%8s | %9s | %8s %8s %8s\n", "delay ms", "delivered", "earliest", "median", "latest");

    for (const int delay : { 10, 50, 200, 1000 })
    {
        const auto lateness = WireScenarios::delayedRamp (delay);
        std::printf ("%8d | %5d/300 | %8.2f %8.2f %8.2f\n", delay, (int) lateness.size(), at (lateness, 0.0),
                     at (lateness, 0.5), at (lateness, 1.0));
    }
}

void printFormBesideAStream()
{
    std::printf ("\nA form offered beside CC1 every 3.5 ms on another channel: ms from its offer to its arrival\n");
    std::printf ("%8s | %12s %12s\n", "delay ms", "64 samples", "512 samples");

    for (const double delay : { 0.0, 10.0 })
        std::printf ("%8d | %12.2f %12.2f\n", (int) delay, WireScenarios::formBesideAStream (delay, 64),
                     WireScenarios::formBesideAStream (delay, 512));
}

void printClockBehindDumps()
{
    std::printf ("\nClock at 120 BPM with an edit-buffer dump and five program dumps on the wire: worst tick"
                 " lateness, ms\n");
    std::printf ("%-40s | %12s %12s\n", "", "in pieces", "whole");

    for (const bool waits : { false, true })
        std::printf ("%-40s | %12.2f %12.2f\n", waits ? "device whose write returns when gone" : "device whose write returns at once",
                     WireScenarios::tickLatenessBehindDumps (waits, true), WireScenarios::tickLatenessBehindDumps (waits, false));
}

void printBurstPasses()
{
    std::printf ("\nA burst of note ons and offs handed over at once, the wire waking 150 ms late: its longest pass\n");
    std::printf ("%8s | %10s %14s %12s %8s\n", "events", "pass ms", "messages seen", "left out", "hanging");

    for (const int events : { 3000, 10000 })
    {
        const auto burst = WireScenarios::lateBurst (events);
        std::printf ("%8d | %10.2f %14llu %12d %8d\n", events, burst.longestPassMs, (unsigned long long) burst.longestPassLooks,
                     burst.noteOnsLeftOut, burst.hangingNotes);
    }
}
}

void WireFaultFigures::print()
{
    printDelayedAutomation();
    printFormBesideAStream();
    printClockBehindDumps();
    printBurstPasses();
}
