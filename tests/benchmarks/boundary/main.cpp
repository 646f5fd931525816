// quorix_boundary_bench: the plug-in against a pass-through instrument built from the same
// framework with the same settings, both driven from the VST 2.4 boundary by the test host in
// one loop, block by block, on one thread that plays the host's audio thread.
//
//   quorix_boundary_bench [--blocks N] [--unpaced] [--wire-seconds S] [--music-seconds S]
//                         [--slow-cable-minutes M] [--load-threads N] [--no-realtime] [--wire-only]
//
// For each case (idle, clock, dense host MIDI, eight automated parameters, all together), with
// the editors closed and then open (needs an X display): the cost of a block's host calls
// (median, 99.9th percentile, worst), the heap allocations and the mutex waits on the audio
// thread per block. Then the bytes per second that reach the synthesizer's port while eight
// parameters are automated every block, against the 3,125 bytes a MIDI cable carries.
// Blocks are paced in real time unless --unpaced: hosts do, and the plug-in's other threads
// then run beside the audio thread as they do in use.
//
// Then the wire's figures (WireFigures): note latency and clock jitter at the far end of a
// simulated port and cable with 0, 2, 8 and 185 parameters automated, idle and on a machine kept
// busy by spinning threads; the same in simulated time with the lag on a cable 1 % slow; and
// direct actions against delayed automation. --no-realtime gives up the right to real-time
// threads first, as a user without it runs the plug-in; --wire-only leaves out the block costs.

#include "AudioThreadProbe.h"
#include "BenchedPlugin.h"
#include "EditorThread.h"
#include "WireFaultFigures.h"
#include "WireFigures.h"
#include "core/controller/MidiCntrState.h"
#include "tests/support/common/AllocationCounter.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/core/ports/VirtualMidiDeviceTable.h"
#include "tests/support/core/ports/VirtualMidiDevices.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;
constexpr double cableBytesPerSecond = 3125.0;
constexpr int warmUpBlocks = 200;

using Clock = std::chrono::steady_clock;

struct Options
{
    int blocks = 4000;
    bool paced = true;
    double wireSeconds = 10.0;
    bool noRealTime = false;
    bool wireOnly = false;
    WireFigures::Options wire;
};

Options parse (int argc, char** argv)
{
    Options options;

    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--blocks") == 0 && i + 1 < argc)
            options.blocks = std::max (100, std::atoi (argv[++i]));
        else if (std::strcmp (argv[i], "--unpaced") == 0)
            options.paced = false;
        else if (std::strcmp (argv[i], "--wire-seconds") == 0 && i + 1 < argc)
            options.wireSeconds = std::max (1.0, std::atof (argv[++i]));
        else if (std::strcmp (argv[i], "--music-seconds") == 0 && i + 1 < argc)
            options.wire.musicSeconds = std::max (1.0, std::atof (argv[++i]));
        else if (std::strcmp (argv[i], "--slow-cable-minutes") == 0 && i + 1 < argc)
            options.wire.slowCableMinutes = std::max (1.0, std::atof (argv[++i]));
        else if (std::strcmp (argv[i], "--load-threads") == 0 && i + 1 < argc)
            options.wire.loadThreads = std::max (1, std::atoi (argv[++i]));
        else if (std::strcmp (argv[i], "--no-realtime") == 0)
            options.noRealTime = true;
        else if (std::strcmp (argv[i], "--wire-only") == 0)
            options.wireOnly = true;
    }

    return options;
}

/** Settings that open the synthesizer's ports on the virtual devices, with clock on. */
bool writeSettings()
{
    juce::StringArray entries { "1.4.4", "1", "1", "-1", "100", "0", "", "", "1" };

    while (entries.size() < 50)
        entries.add ("0");

    entries.set (44, "1");
    return ControllerSettings::writeFile (entries);
}

/** Holds the loop to real time: one block period per round. */
class Pacer
{
public:
    Pacer (bool on, double seconds) : paced (on), period (std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (seconds))) {}

    void wait()
    {
        if (! paced)
            return;

        next += period;
        const auto now = Clock::now();

        if (next < now - 10 * period)
            next = now;   // far behind (the machine was busy): start again from now
        else
            std::this_thread::sleep_until (next);
    }

private:
    bool paced;
    Clock::duration period;
    Clock::time_point next = Clock::now();
};

void printHeader()
{
    std::printf ("%-26s %-7s %-10s %10s %10s %10s %12s %12s %12s\n", "case", "editor", "plug-in",
                 "median us", "p99.9 us", "worst us", "allocs/blk", "waits/blk", "wait us/blk");
}

void printRow (const BlockCase& blockCase, bool editorOpen, const std::string& label, const BlockFigures& f)
{
    std::printf ("%-26s %-7s %-10s %10.2f %10.2f %10.2f %12.4f %12.4f %12.3f\n", blockCase.name,
                 editorOpen ? "open" : "closed", label.c_str(), f.median(), f.percentile (0.999), f.worst(),
                 f.allocationsPerBlock(), f.lockWaitsPerBlock(), f.lockWaitMicrosecondsPerBlock());
}

void runCase (const BlockCase& blockCase, bool editorOpen, std::vector<BenchedPlugin*> plugins,
              VirtualMidiDevices& devices, const Options& options)
{
    for (int b = 0; b < warmUpBlocks; ++b)
        for (auto* plugin : plugins)
            plugin->runBlock (blockCase);

    std::vector<BlockFigures> figures (plugins.size());
    Pacer pacer (options.paced, blockSize / sampleRate);

    for (int b = 0; b < options.blocks; ++b)
    {
        // Each goes first every other round, so neither always finds the caches warm.
        for (size_t k = 0; k < plugins.size(); ++k)
        {
            const size_t i = (b % 2 == 0) ? k : plugins.size() - 1 - k;
            figures[i].add (plugins[i]->runBlock (blockCase));
        }

        // The virtual device keeps what it was sent; emptied now and then outside the timed
        // calls, its list never has to grow inside them.
        if (b % 64 == 63)
            devices.clearSent (0);

        pacer.wait();
    }

    for (size_t i = 0; i < plugins.size(); ++i)
        printRow (blockCase, editorOpen, plugins[i]->label(), figures[i]);
}

/** Bytes per second reaching the synthesizer's port, over the whole run and in its busiest second. */
void reportWire (const std::vector<SentMidi>& sent, double seconds)
{
    double total = 0.0;
    std::vector<std::pair<double, double>> timed;

    for (const auto& message : sent)
    {
        total += (double) message.bytes.size();
        timed.emplace_back (message.atMs, (double) message.bytes.size());
    }

    std::sort (timed.begin(), timed.end());
    double busiest = 0.0, window = 0.0;
    size_t first = 0;

    for (size_t last = 0; last < timed.size(); ++last)
    {
        window += timed[last].second;

        while (timed[last].first - timed[first].first >= 1000.0)
            window -= timed[first++].second;

        busiest = std::max (busiest, window);
    }

    std::printf ("synthesizer port: %zu messages, %.0f bytes in %.1f s: %.0f bytes/s on average, %.0f in the busiest second"
                 " (a MIDI cable carries %.0f: %.1f and %.1f times that)\n",
                 sent.size(), total, seconds, total / seconds, busiest, cableBytesPerSecond,
                 total / seconds / cableBytesPerSecond, busiest / cableBytesPerSecond);
}
}

int main (int argc, char** argv)
{
    const auto options = parse (argc, argv);

    if (options.noRealTime && ! WireFigures::giveUpRealTimePriority())
        std::printf ("(could not give up the right to real-time threads)\n");

    const juce::ScopedJuceInitialiser_GUI framework;
    useTemporaryHome();

    std::printf ("Host calls per audio block at the VST 2.4 boundary: %d samples at %.0f Hz, %d blocks per case%s\n",
                 blockSize, sampleRate, options.blocks, options.paced ? ", paced in real time" : ", as fast as they run");
    std::printf ("allocations counted: %s; mutex waits counted: %s (spin locks are not seen)\n",
                 AllocationCounter::seesEveryAllocation() ? "yes" : "no",
                 AudioThreadProbe::seesLockWaits() ? "yes" : "no");

    auto devices = std::make_shared<VirtualMidiDevices>();
    devices->addInput ("Synth Out");
    devices->addOutput ("Synth In");
    VirtualMidiDeviceTable table (devices);

    if (! writeSettings() || ! table.installInto (QUORIX_PLUGIN_PATH))
    {
        std::fprintf (stderr, "cannot prepare the plug-in's devices\n");
        return 1;
    }

    int status = 0;

    {
        BenchedPlugin quorix ("quorix", { 0, 2, 5, 20, 44, 101, 130, 184 });
        BenchedPlugin reference ("reference", { 0, 1, 2, 3, 4, 5, 6, 7 });

        if (! quorix.load (QUORIX_PLUGIN_PATH, sampleRate, blockSize)
            || ! reference.load (PASS_THROUGH_PLUGIN_PATH, sampleRate, blockSize))
        {
            std::fprintf (stderr, "cannot load: %s %s\n", quorix.host().lastError().c_str(), reference.host().lastError().c_str());
            return 1;
        }

        const BlockCase cases[] = {
            { "idle", false, BlockCase::Midi::none, false },
            { "clock", true, BlockCase::Midi::none, false },
            { "dense host MIDI", false, BlockCase::Midi::dense, false },
            { "8 automated parameters", false, BlockCase::Midi::none, true },
            { "all together", true, BlockCase::Midi::dense, true },
        };

        std::printf ("\n");
        printHeader();
        const bool canOpen = EditorThread::canOpenEditors();

        for (const bool editorOpen : { false, true })
        {
            if (options.wireOnly)
                break;

            EditorThread editors;

            if (editorOpen && (! canOpen || ! editors.open ({ &quorix.host(), &reference.host() })))
            {
                std::printf ("(editors not opened: %s)\n", canOpen ? "an editor failed to open" : "no X display; run under xvfb-run");
                continue;
            }

            for (const auto& blockCase : cases)
            {
                devices->clearSent (0);
                runCase (blockCase, editorOpen, { &quorix, &reference }, *devices, options);
            }
        }

        // The cable: eight parameters automated every block, clock running and a note now and
        // then, in real time whatever --unpaced says, since the wire's rate is a rate in time.
        const BlockCase wire { "wire", true, BlockCase::Midi::sparse, true };
        const int wireBlocks = (int) (options.wireSeconds * sampleRate / blockSize);
        Pacer pacer (true, blockSize / sampleRate);
        BlockFigures figures;

        for (int b = 0; b < warmUpBlocks; ++b)
            quorix.runBlock (wire);

        devices->clearSent (0);
        const auto start = Clock::now();

        for (int b = 0; b < wireBlocks; ++b)
        {
            figures.add (quorix.runBlock (wire));
            pacer.wait();
        }

        const double seconds = std::chrono::duration<double> (Clock::now() - start).count();
        std::printf ("\nEight parameters automated every block for %.0f s, clock on, a note every eighth block:\n", options.wireSeconds);
        printHeader();
        printRow (wire, false, quorix.label(), figures);

        // Give messages already handed to the port for later the time to arrive.
        std::this_thread::sleep_for (std::chrono::milliseconds (500));
        reportWire (devices->sentTo (0), seconds);

        WireFigures::printMusic (*devices, QUORIX_PLUGIN_PATH, options.wire);
    }

    WireFigures::printSimulated (options.wire);
    WireFigures::printDirectActions();
    WireFaultFigures::print();

    return status;
}
