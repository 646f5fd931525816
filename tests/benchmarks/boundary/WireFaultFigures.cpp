/*
 * Prints tables of how the MIDI output behaves under awkward timing: delayed values, competing
 * streams, long dumps, late bursts and a closing port. Most figures come from WireScenarios and
 * are only laid out here; the closing case is built in this file from a real output and a
 * simulated cable. The results go to standard output and nothing is judged.
 */
#include "WireFaultFigures.h"

#include "core/ports/MIDI_OUT_Control.h"
#include "tests/support/core/ports/VirtualMidiDevices.h"
#include "tests/support/core/ports/WireScenarios.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
// Sorts its own copy and picks the value at fraction * size, held to the last index: of 300
// values, 0.5 takes index 150 and 1.0 takes 299 instead of 300. An empty list gives 0.0, so a row
// with nothing delivered still prints.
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
        // One entry per value that arrived, so its size is the delivered count and a lost value
        // shows as fewer than 300.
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

    // Each row is one kind of device. The last argument selects the column: true for dumps sent in
    // pieces, false for whole ones.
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
        // A single run supplies the whole row, so pass time, messages seen and notes left out
        // belong to the same burst.
        const auto burst = WireScenarios::lateBurst (events);
        std::printf ("%8d | %10.2f %14llu %12d %8d\n", events, burst.longestPassMs, (unsigned long long) burst.longestPassLooks,
                     burst.noteOnsLeftOut, burst.hangingNotes);
    }
}

// The two sides of one close: how long the caller was held up, and the state that the bytes which
// came through leave a synthesizer in.
struct CloseFigures
{
    double closeMs = 0.0;
    WireScenarios::FarEnd farEnd;
};

/** The real output on a virtual device behind a cable: `notes` note ons written (on as many
    channels as they fill), then a SysEx of
    `sysExBytes` passed through and under way for 150 ms, then the last port closes. */
CloseFigures closeOnTheCallingThread (int notes, int sysExBytes)
{
    // The virtual devices have to be in place before MIDI_OUT_Control opens a port, and are
    // removed only after the inner block has destroyed it.
    auto devices = VirtualMidiDevices::install();
    devices->addOutput ("Synth In");
    // Shared ownership keeps the cable alive here after the output has closed, so that its
    // arrivals can still be read.
    auto cable = std::make_shared<SimulatedMidiPort>();
    devices->setOutputPort (0, cable);
    CloseFigures figures;

    {
        MIDI_OUT_Control out;
        out.openPort (1);
        // Notes fill one channel after another: 512 reach channel 4, and 2048 fill all 16. More
        // than 2048 would ask for a channel that MIDI does not have.
        juce::MidiBuffer buffer;

        // At the pace the cable carries them (3 bytes in 1.2 ms at 48 kHz), so that every one
        // sounds: none is left out for being late.
        for (int n = 0; n < notes; ++n)
            buffer.addEvent (juce::MidiMessage::noteOn (1 + n / 128, n % 128, (juce::uint8) 100), n * 58);

        out.sendBlockAt (buffer, SharedMidiOutput::nowMs(), 48000.0);
        // The notes must be out before the next step; otherwise the close would be measured with
        // notes still queued instead of sounding.
        out.waitUntilWritten (30000);

        if (sysExBytes > 0)
        {
            buffer.clear();
            const auto dump = WireScenarios::dump (sysExBytes);
            buffer.addEvent (dump.data(), (int) dump.size(), 0);
            out.sendBlockAt (buffer, SharedMidiOutput::nowMs(), 48000.0);
            // At the pace given above, 150 ms carries about 375 bytes, so even the 12,000-byte
            // dump is still far from finished when the port closes.
            std::this_thread::sleep_for (std::chrono::milliseconds (150));
        }

        const auto started = std::chrono::steady_clock::now();
        // Only what this call does before it returns is timed; work it might leave to another
        // thread would not show in closeMs.
        out.openPort (0);
        figures.closeMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - started).count();
    }

    // Read after the output is destroyed, so bytes it sent while shutting down count as well.
    figures.farEnd = WireScenarios::farEndOf (cable->arrivals());
    VirtualMidiDevices::uninstall();
    return figures;
}

void printClosing()
{
    std::printf ("\nThe last port closes behind a cable: ms on the calling thread, and what the synthesizer is left with\n");
    std::printf ("%-36s | %9s | %14s %11s %8s\n", "", "close ms", "notes sounding", "pedals down", "in SysEx");

    struct Row { const char* name; int notes; int sysEx; };

    // The first three rows vary the notes without SysEx, the others the dump length with one note,
    // so each effect can be read apart.
    for (const auto& row : { Row { "1 note", 1, 0 }, Row { "512 notes", 512, 0 }, Row { "2048 notes", 2048, 0 },
                             Row { "1 note, 12,000-byte SysEx under way", 1, 12000 },
                             Row { "1 note, 20,000-byte SysEx under way", 1, 20000 },
                             Row { "1 note, 30,000-byte SysEx under way", 1, 30000 } })
    {
        const auto figures = closeOnTheCallingThread (row.notes, row.sysEx);
        std::printf ("%-36s | %9.1f | %14d %11d %8s\n", row.name, figures.closeMs, figures.farEnd.notesSounding,
                     figures.farEnd.pedalsDown, figures.farEnd.inSysEx ? "yes" : "no");
    }
}

void printWaitingValues()
{
    std::printf ("\nDelayed values of one parameter waiting, then a value of it due now: the pass that takes it\n");
    std::printf ("%8s | %10s %14s\n", "values", "pass ms", "values seen");

    for (const int values : { 750, 3000, 10000, 32768 })
    {
        // The count of values looked at stands beside the time because it shows how the work grows
        // regardless of the machine's speed.
        const auto pass = WireScenarios::passOverWaitingValues (values);
        std::printf ("%8d | %10.3f %14llu\n", values, pass.passMs, (unsigned long long) pass.valuesLookedAt);
    }
}
}

void WireFaultFigures::print()
{
    printDelayedAutomation();
    printFormBesideAStream();
    printClockBehindDumps();
    printBurstPasses();
    printWaitingValues();
    printClosing();
}
