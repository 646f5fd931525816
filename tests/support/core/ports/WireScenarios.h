#pragma once

#include <vector>

#include "WireSimulation.h"

/** Scenes a user meets on the wire, played in simulated time (WireSimulation) and measured at
    the far end of the cable; the tests judge them, the boundary benchmark prints them. */
namespace WireScenarios
{
/** A ramp of 300 host values over 3 s on one parameter, each due `delayMs` after it was played.
    Per value that arrived: its arrival minus its due time, in ms. */
std::vector<double> delayedRamp (double delayMs);

/** CC1 on channel 2 every 3.5 ms, handed over block by block (`blockSamples` at 48 kHz) with
    `delayMs` ahead; a value offered beside it on channel 1, due at once. Ms from its offer to
    its arrival; -1 when it never arrived. */
double formBesideAStream (double delayMs, int blockSamples);

/** 120 BPM clock for two seconds, handed over ahead, with an edit-buffer dump and five program
    dumps in the middle, sent by the plug-in or (`passedThrough`) as SysEx passed through from
    the host; `writesReturnWhenGone` for a driver that waits. The worst lateness of a tick, in
    ms; `dumpsWhole` says how many dumps arrived whole. */
double tickLatenessBehindDumps (bool writesReturnWhenGone, bool inPieces, int* dumpsWhole = nullptr,
                                bool passedThrough = false);

struct BurstPass
{
    std::uint64_t longestPassLooks = 0;
    double longestPassMs = 0.0;   // of the machine's own time
    int noteOnsLeftOut = 0;
    int hangingNotes = 0;
};

/** `events` note ons and offs handed over at once while the wire wakes 150 ms late. */
BurstPass lateBurst (int events);

/** Keys whose last note message at the far end was a note on. */
int hangingNotes (const std::vector<SimulatedMidiPort::Arrival>& arrivals);

/** What the synthesizer is left with once everything that arrived has been heard. */
struct FarEnd
{
    int notesSounding = 0;   // all-notes-off (controller 123) ends a channel's notes
    int pedalsDown = 0;      // controller 64 at 64 or more, not lifted (by a lower value or 121)
    bool inSysEx = false;    // an F0 with no end after it
    int sysExEnded = 0;      // SysEx messages that began and were ended
    int bytesInsideSysEx = 0;   // bytes other than data and real-time between an F0 and its end
};

/** Reads bytes as the synthesizer does, a SysEx ended by F7 or by the status byte after it. */
FarEnd farEndOf (const std::vector<std::vector<juce::uint8>>& messages);
FarEnd farEndOf (const std::vector<SimulatedMidiPort::Arrival>& arrivals);

struct WaitingValuesPass
{
    double passMs = 0.0;       // of the machine's own time
    std::uint64_t valuesLookedAt = 0;   // the wire's work on the values in that pass
};

/** `values` delayed values of one parameter waiting on the wire (1 s ahead), then a value of it
    due now, which replaces them all: the pass that takes it. */
WaitingValuesPass passOverWaitingValues (int values);

/** A SysEx of `size` bytes, F0 to F7. */
std::vector<juce::uint8> dump (int size);
}
