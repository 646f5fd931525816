/*
 * Measures how late MIDI bytes reach the far end of a simulated port and cable, and prints the
 * results as tables. The real-time path drives the plug-in block by block, notes when each note
 * and clock tick is due, and matches those times against the port's arrivals; the simulated path
 * takes ready figures from WireSimulation. Both reduce their lists to median, 99th percentile and
 * worst before printing a row. A third path times single actions on a MidiCntrState. The two
 * thread functions at the end read and restrict real-time scheduling on Linux, and the restriction
 * must come before the threads it is meant for start.
 */
#include "WireFigures.h"

#include "core/controller/MidiCntrState.h"
#include "core/ports/MIDI_OUT_Control.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/core/ports/SimulatedMidiPort.h"
#include "tests/support/core/ports/VirtualMidiDevices.h"
#include "tests/support/core/ports/WireSimulation.h"
#include "tests/support/synth/AutomatedMusic.h"
#include "tools/vsthost/VstHost.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <thread>

#if defined(__linux__)
 #include <dirent.h>
 #include <linux/capability.h>
 #include <sched.h>
 #include <sys/resource.h>
 #include <sys/syscall.h>
 #include <unistd.h>
#endif

namespace
{
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<juce::uint8>;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;
// A quarter note lasts 48000 * 60 / 120 = 24000 samples: MIDI clock's 24 ticks get 1000 each and
// four sixteenths 6000 each. Both constants must change along with sampleRate or the tempo set in
// playThroughThePlugIn.
constexpr long samplesPerTick = 1000;        // 120 beats a minute at 48 kHz
constexpr long samplesPerSixteenth = 6000;

// Due times taken here are subtracted from the port's arrival times, so both must stay on the same
// clock.
double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

/** Threads that spin for as long as the object lives, as a busy session's plug-ins keep a
    machine busy. */
class LoadedMachine
{
public:
    explicit LoadedMachine (int threads)
    {
        for (int i = 0; i < threads; ++i)
            spinners.emplace_back ([this]
            {
                // volatile makes every increment a real load and store, so the compiler cannot
                // empty the loop.
                volatile unsigned long counter = 0;

                while (! stop.load (std::memory_order_relaxed))
                    counter = counter + 1;
            });
    }

    ~LoadedMachine()
    {
        // The flag must go up before the joins, or the first join would wait forever; a thread
        // left unjoined would end the process when the vector is destroyed.
        stop = true;

        for (auto& t : spinners)
            t.join();
    }

private:
    std::atomic<bool> stop { false };
    std::vector<std::thread> spinners;
};

int threadsForLoad (const WireFigures::Options& options)
{
    // hardware_concurrency may return 0 when the number of cores is unknown; one thread spins
    // then.
    return options.loadThreads > 0 ? options.loadThreads : (int) std::max (1u, std::thread::hardware_concurrency());
}

struct Spread
{
    double median = 0.0, p99 = 0.0, worst = 0.0;
};

Spread spreadOf (const std::vector<double>& values)
{
    using F = AutomatedMusic::Figures;
    return { F::percentile (values, 0.5), F::percentile (values, 0.99), F::percentile (values, 1.0) };
}

// Jitter is the absolute distance from the run's own median, so a constant delay adds nothing to
// it: around a median of 5 ms, latencies of 4, 5 and 9 ms give 1, 0 and 4.
std::vector<double> jitterOf (const std::vector<double>& latencies)
{
    const double median = AutomatedMusic::Figures::percentile (latencies, 0.5);
    std::vector<double> jitter;

    for (const double latency : latencies)
        jitter.push_back (std::abs (latency - median));

    return jitter;
}

/** For each arrival, how long after the latest due time at or before it it arrived. */
std::vector<double> latenciesOf (const std::vector<double>& arrivals, std::vector<double> dues)
{
    // upper_bound needs sorted input; the list is taken by value, so the caller's order stays as
    // it was.
    std::sort (dues.begin(), dues.end());
    std::vector<double> latencies;

    for (const double arrived : arrivals)
    {
        // Finds the first due time later than the arrival; the one before it is the match. With
        // dues at 0, 125 and 250, an arrival at 127 gives 2 and one at exactly 125 gives 0. An
        // arrival ahead of the first due time has no match and is left out, so the result can be
        // shorter than the arrivals.
        const auto after = std::upper_bound (dues.begin(), dues.end(), arrived);

        if (after != dues.begin())
            latencies.push_back (arrived - *(after - 1));
    }

    return latencies;
}

// Up to eight parameters come from the front of a fixed list, so 2 gives 0 and 2; a larger count
// gives every index from 0, so 185 gives 0 to 184. The count must not be negative.
std::vector<int> automatedParameters (int count)
{
    static const std::vector<int> eight { 0, 2, 5, 20, 44, 101, 130, 184 };

    if (count <= 8)
        return std::vector<int> (eight.begin(), eight.begin() + count);

    std::vector<int> all;

    for (int i = 0; i < count; ++i)
        all.push_back (i);

    return all;
}

// Stays all empty and zero when the plug-in fails to load, which prints as a row of 0/0 counts.
struct MusicResult
{
    std::vector<double> noteLatency, tickLatency;
    int notesSent = 0, notesArrived = 0, ticksDue = 0, ticksArrived = 0, dropped = 0;
};

/** Clock, sixteenth notes and automation through the real plug-in for `seconds`, in real time. */
MusicResult playThroughThePlugIn (VirtualMidiDevices& devices, const std::string& path, int automated, double seconds)
{
    MusicResult result;
    // A fresh port for each run, so its arrivals and drops belong to this run alone.
    const auto port = std::make_shared<SimulatedMidiPort>();
    devices.setOutputPort (0, port);

    VstHost host;

    if (! host.load (path))
        return result;

    host.open();
    host.startProcessing (sampleRate, blockSize);
    auto channels = host.makeChannels (blockSize);
    const auto parameters = automatedParameters (automated);
    const auto blocks = (long) (seconds * sampleRate / blockSize);
    // Due times are kept per note number. A number comes round again only after 24 sixteenths,
    // 144000 samples or 3 s, so an arrival is matched to its own note unless it is that late.
    std::map<int, std::vector<double>> noteDues;
    // A tick is due one block after its own position: sample 1000 lies 40 samples into block 15
    // (960 to 1023), so it is due 40 samples, 0.83 ms, after the start of block 16.
    std::vector<double> tickDues;
    const auto start = Clock::now();

    for (long b = 0; b < blocks; ++b)
    {
        HostTransport transport;
        transport.playing = true;
        transport.tempo = 120.0;
        // Two beats a second at 120 bpm: block 375 starts at sample 24000, which is beat 1.0.
        transport.ppqPosition = (double) b * blockSize * 2.0 / sampleRate;
        transport.samplePosition = (double) b * blockSize;
        host.setTransport (transport);

        // 7 and 101 share no factor, so each parameter changes in every block and takes all 101
        // steps from 0.00 to 1.00 before repeating. Parameter 1 in the list starts at 0.13 and
        // goes on to 0.20.
        for (size_t i = 0; i < parameters.size(); ++i)
            host.setParameter (parameters[i], (float) ((b * 7 + (long) i * 13) % 101) / 100.0f);

        std::vector<HostMidiEvent> events;
        std::vector<std::pair<int, int>> notesOn;   // note, position
        const long first = b * blockSize;

        for (long s = first; s < first + blockSize; ++s)
        {
            // Runs from 48 to 71. The note-off half a sixteenth later falls in the same division,
            // so it gets the same number: on at sample 6000 and off at 9000 are both note 49.
            const int note = 48 + (int) ((s / samplesPerSixteenth) % 24);

            if (s % samplesPerSixteenth == 0)
            {
                events.push_back ({ (int) (s - first), { 0x90, (unsigned char) note, 100 } });
                notesOn.emplace_back (note, (int) (s - first));
            }
            else if (s % samplesPerSixteenth == samplesPerSixteenth / 2)
            {
                events.push_back ({ (int) (s - first), { 0x80, (unsigned char) note, 0 } });
            }
        }

        // Taken just before the call, so the plug-in's own processing time counts towards the
        // latency.
        const double blockStart = nowMs();
        host.processBlock (events, channels);

        for (const auto& [note, position] : notesOn)
            noteDues[note].push_back (blockStart + position * 1000.0 / sampleRate);

        result.notesSent += (int) notesOn.size();

        // The clock runs on the position of the block before, placed in this block.
        for (long s = first - blockSize; b > 0 && s < first; ++s)
            if (s % samplesPerTick == 0)
                tickDues.push_back (blockStart + (double) (s - (first - blockSize)) * 1000.0 / sampleRate);

        // Eight blocks run back to back, then the loop waits until their 512 samples (10.67 ms)
        // have passed. The deadline is counted from the start of the run, so oversleeping does not
        // add up over time.
        if (b % 8 == 7)
            std::this_thread::sleep_until (start + std::chrono::microseconds ((long long) ((double) (b + 1) * blockSize * 1.0e6 / sampleRate)));
    }

    // Until the port has taken everything.
    for (size_t count = 0, steady = 0; steady < 30; std::this_thread::sleep_for (std::chrono::milliseconds (10)))
    {
        // Thirty polls in a row without a new arrival, about 300 ms of quiet, end the wait; any
        // arrival starts the count again.
        const auto now = port->arrivals().size();
        steady = now == count ? steady + 1 : 0;
        count = now;
    }

    // Unloaded only after the wait above, so messages still queued for the wire are counted.
    host.unload();

    std::vector<double> tickArrivals;
    std::map<int, std::vector<double>> noteArrivals;

    for (const auto& a : port->arrivals())
    {
        // Only a lone clock byte and note-ons on the first channel are picked out; automation and
        // the 0x80 note-offs share the port and are passed over.
        if (a.bytes == Bytes { 0xF8 })
            tickArrivals.push_back (a.arrivedMs);
        else if (a.bytes.size() == 3 && a.bytes[0] == 0x90)
            noteArrivals[a.bytes[1]].push_back (a.arrivedMs);
    }

    result.tickLatency = latenciesOf (tickArrivals, tickDues);
    result.ticksDue = (int) tickDues.size();
    result.ticksArrived = (int) tickArrivals.size();

    for (const auto& [note, arrivals] : noteArrivals)
    {
        // Arrivals without a due time give no latency but still count in notesArrived, so the two
        // can differ in number.
        const auto latencies = latenciesOf (arrivals, noteDues[note]);
        result.noteLatency.insert (result.noteLatency.end(), latencies.begin(), latencies.end());
        result.notesArrived += (int) arrivals.size();
    }

    result.dropped = port->droppedMessages();
    return result;
}

void printMusicHeader()
{
    // The widths in both heading lines have to follow the format in printMusicRow.
    std::printf ("%-9s %-6s | %-26s | %-18s %-18s | %-14s %-14s %s\n", "automated", "load", "note latency ms",
                 "clock latency ms", "clock jitter ms", "notes", "ticks", "port drops");
    std::printf ("%-9s %-6s | %8s %8s %8s | %8s %9s %8s %9s | %-14s %-14s\n", "", "", "median", "p99", "worst",
                 "median", "p99", "p99", "worst", "arrived/sent", "arrived/due");
}

void printMusicRow (int automated, const char* load, const MusicResult& r)
{
    const auto notes = spreadOf (r.noteLatency);
    const auto clock = spreadOf (r.tickLatency);
    const auto jitter = spreadOf (jitterOf (r.tickLatency));
    std::printf ("%-9d %-6s | %8.2f %8.2f %8.2f | %8.2f %9.2f %8.2f %9.2f | %6d/%-7d %6d/%-7d %d\n", automated, load,
                 notes.median, notes.p99, notes.worst, clock.median, clock.p99, jitter.p99, jitter.worst,
                 r.notesArrived, r.notesSent, r.ticksArrived, r.ticksDue, r.dropped);
}

//==================================================================================================
struct Simulated
{
    AutomatedMusic::Figures figures;
    int dropped = 0;
    double longestBacklogMs = 0.0;
};

// A worst lateness of 0 keeps the simulation's own default for wake-ups. The music must be played
// before the port's drops and backlog are read.
Simulated simulate (int automated, double percentSlower, double seconds, double worstLatenessMs)
{
    WireSimulation sim (SimulatedMidiPort::cable (percentSlower));

    if (worstLatenessMs > 0.0)
        sim.lateness = WireSimulation::busyMachine (worstLatenessMs);

    AutomatedMusic music (automated);
    const auto figures = sim.play (music, seconds);
    return { figures, sim.port->droppedMessages(), sim.port->longestBacklogMs() };
}

void printSimulatedRow (const char* what, const Simulated& s)
{
    const auto& f = s.figures;
    const auto notes = spreadOf (f.noteLatencyMs);
    const auto jitter = spreadOf (f.tickJitterMs());
    // The three bare numbers after the ticks are hanging notes, misapplied values and wrong last
    // values, in the order the heading abbreviates as hang/mis/last.
    std::printf ("%-44s | %7.2f %7.2f %7.2f | %7.2f %7.2f | %5d/%-5d %d %d %d | %d %6.2f\n", what, notes.median, notes.p99,
                 notes.worst, jitter.p99, jitter.worst, f.ticksArrived, f.ticksSent, f.notesHanging, f.valuesMisapplied,
                 f.lastValuesWrong, s.dropped, s.longestBacklogMs);
}
}

//==================================================================================================
void WireFigures::printMusic (VirtualMidiDevices& devices, const std::string& pluginPath, const Options& options)
{
    // Looked up before this function loads its own plug-in, so it finds a wire thread only if the
    // caller already has one running in this process.
    const auto scheduling = wireThreadScheduling();
    std::printf ("\nNotes and clock at the far end of a simulated port and cable (3,125 bytes/s, 4 KB buffer) behind the"
                 " plug-in, %.0f s each in real time: clock at 120 bpm, a note every sixteenth, parameters automated in"
                 " every block of %d samples at %.0f Hz; latency from the moment each was due to its last byte at the far"
                 " end, jitter the distance of a tick's latency from the median (busy machine: %d spinning threads; the"
                 " wire thread runs %s)\n",
                 options.musicSeconds, blockSize, sampleRate, threadsForLoad (options), scheduling.empty() ? "(not found)" : scheduling.c_str());
    printMusicHeader();

    for (const bool loaded : { false, true })
    {
        for (const int automated : { 0, 2, 8, 185 })
        {
            std::unique_ptr<LoadedMachine> load;

            if (loaded)
                load = std::make_unique<LoadedMachine> (threadsForLoad (options));

            const auto result = playThroughThePlugIn (devices, pluginPath, automated, options.musicSeconds);
            // Joins the spinning threads before the row is printed, so no load carries over into
            // the next run.
            load.reset();
            printMusicRow (automated, loaded ? "busy" : "idle", result);
        }
    }

    devices.setOutputPort (0, nullptr);
}

void WireFigures::printSimulated (const Options& options)
{
    std::printf ("\nThe wire's decisions alone in simulated time (an ideal machine unless a busy one is said): the same"
                 " music for 20 s, then %.0f minutes on a cable 1 %% slow\n", options.slowCableMinutes);
    std::printf ("%-44s | %-23s | %-15s | %-19s | %s\n", "", "note latency ms", "clock jitter ms", "ticks hang/mis/last", "drops, port's worst ms");
    std::printf ("%-44s | %7s %7s %7s | %7s %7s |\n", "", "median", "p99", "worst", "p99", "worst");

    for (const int automated : { 0, 2, 8, 185 })
        printSimulatedRow ((std::to_string (automated) + " automated").c_str(), simulate (automated, 0.0, 20.0, 0.0));

    printSimulatedRow ("8 automated, wake-ups up to 6 ms late", simulate (8, 0.0, 20.0, 6.0));
    printSimulatedRow ("185 automated, wake-ups up to 6 ms late", simulate (185, 0.0, 20.0, 6.0));

    const auto slow = simulate (8, 1.0, options.slowCableMinutes * 60.0, 0.0);
    printSimulatedRow ((std::string ("8 automated, cable 1 % slow, ") + std::to_string ((int) options.slowCableMinutes) + " min").c_str(), slow);

    const auto& latency = slow.figures.tickLatencyMs;
    // 24 ticks a beat at 120 beats a minute.
    const size_t minute = 2880;

    // Needs two full minutes so that the first and last windows do not overlap; a one-minute run
    // prints no lag line. Comparing the two windows shows whether the lag keeps growing on the
    // slow cable.
    if (latency.size() >= 2 * minute)
    {
        const std::vector<double> first (latency.begin(), latency.begin() + (long) minute);
        const std::vector<double> last (latency.end() - (long) minute, latency.end());
        std::printf ("clock lag on the slow cable: first minute median %.2f ms, worst %.2f ms; last minute median %.2f ms,"
                     " worst %.2f ms\n", spreadOf (first).median, spreadOf (first).worst, spreadOf (last).median, spreadOf (last).worst);
    }
}

//==================================================================================================
void WireFigures::printDirectActions()
{
    // The temporary home, the virtual devices and the settings file are all in place before
    // MidiCntrState is constructed.
    useTemporaryHome();
    auto devices = VirtualMidiDevices::install();
    devices->addOutput ("Synth In");
    const auto port = std::make_shared<SimulatedMidiPort>();
    devices->setOutputPort (0, port);

    juce::StringArray entries { "1.4.4", "-1", "1", "-1", "100", "0", "", "", "1" };

    while (entries.size() < 50)
        entries.add ("0");

    ControllerSettings::writeFile (entries);

    {
        // The inner scope destroys the state before the virtual devices are uninstalled.
        MidiCntrState state;

        // Takes the first message with exactly these bytes that was written at or after the given
        // time. Filtering by writing time keeps out a message written before the action that was
        // still on the cable; the result runs to the arrival, so it includes the cable's time.
        const auto arrivalAfter = [&] (const Bytes& bytes, double since)
        {
            for (const auto& a : port->arrivals())
                if (a.bytes == bytes && a.writtenMs >= since)
                    return a.arrivedMs - since;

            return -1.0;
        };

        std::printf ("\nDirect actions against the host's automation, by MIDI delay: ms from the action to its arrival at"
                     " the far end of the cable (-1: never, as the value waiting when a program is selected)\n");
        std::printf ("%8s | %14s %10s %12s %10s | %10s %22s\n", "delay ms", "automated", "category", "clock mode",
                     "note", "selection", "automated before it");

        for (const int delay : { 0, 10, 200, 1000 })
        {
            state.ports.setLatency (0, { delay, delay, delay, delay, delay, delay, delay });
            // Empties the wire before the clock is read, so nothing from the round before delays
            // this one.
            state.ports.midiOut->waitUntilWritten (5000);

            const double t = nowMs();
            // The four delays give 30, 33, 34 and 36, so each round's value is a change and can be
            // told from earlier ones.
            state.setParameterFromHost (20, 30 + delay % 7);
            state.changeParameter (117, 1 + delay % 5, true, false, true);
            state.sendClockSelect (1 + delay % 3);
            state.playNoteOn (1, 60, 100);
            state.playNoteOff (1, 60);
            state.ports.midiOut->waitUntilWritten (5000);
            // Written is not yet arrived: 20 ms lets about 62 more bytes cross a cable of 3,125
            // bytes a second.
            juce::Thread::sleep (20);

            // This value and the category both travel on controller 38. Only their ranges, 30 to
            // 36 against 1 to 5, tell them apart, so they must not overlap.
            const double automated = arrivalAfter ({ 0xB0, 38, (juce::uint8) (30 + delay % 7) }, t);
            const double category = arrivalAfter ({ 0xB0, 38, (juce::uint8) (1 + delay % 5) }, t);
            // Recognised by controller 98, the NRPN number's low byte, and not by its value, so
            // the figure does not depend on the mode sent.
            const double clockMode = arrivalAfter ({ 0xB0, 98, 4 }, t);
            const double note = arrivalAfter ({ 0x90, 60, 100 }, t);

            const double s = nowMs();
            // The automated value goes in just ahead of the selection, so the last column shows
            // whether a value still held back by the delay is sent at all.
            state.setParameterFromHost (21, 40 + delay % 7);
            state.selectProgram (1, 5, true);
            state.ports.midiOut->waitUntilWritten (5000);
            juce::Thread::sleep (20);

            std::printf ("%8d | %14.2f %10.2f %12.2f %10.2f | %10.2f %22.2f\n", delay, automated, category, clockMode, note,
                         arrivalAfter ({ 0xB0, 32, 1 }, s), arrivalAfter ({ 0xB0, 98, 16 }, s));
        }
    }

    VirtualMidiDevices::uninstall();
}

//==================================================================================================
std::string WireFigures::wireThreadScheduling()
{
#if defined(__linux__)
    // Each directory here is one thread of this process, named by its thread id.
    if (auto* tasks = opendir ("/proc/self/task"))
    {
        std::string found;

        while (auto* entry = readdir (tasks))
        {
            const std::string tid = entry->d_name;

            if (tid == "." || tid == "..")
                continue;

            // Stays empty when the thread ended before its name could be read, and the entry is
            // then skipped.
            char name[64] = {};

            if (auto* comm = std::fopen (("/proc/self/task/" + tid + "/comm").c_str(), "r"))
            {
                if (std::fgets (name, sizeof (name), comm) == nullptr)
                    name[0] = 0;

                std::fclose (comm);
            }

            // Searching backwards from position 0 tests the prefix only, so the newline that ends
            // the name does no harm. The prefix has 13 characters, within the 15 Linux keeps of a
            // thread's name.
            if (std::string (name).rfind ("MIDI out wire", 0) != 0)
                continue;

            const int policy = sched_getscheduler (std::stoi (tid));
            sched_param param {};
            sched_getparam (std::stoi (tid), &param);
            // Worded to follow "the wire thread runs" in printMusic's heading. With several
            // matching threads, the last one listed decides.
            found = policy == SCHED_RR || policy == SCHED_FIFO ? "at real-time priority " + std::to_string (param.sched_priority)
                                                                : std::string ("at normal priority");
        }

        closedir (tasks);
        return found;
    }
#endif
    // Reached on other systems, or when the thread list cannot be opened.
    return {};
}

bool WireFigures::giveUpRealTimePriority()
{
#if defined(__linux__)
    // The limit and the capability below both have to go, since CAP_SYS_NICE lets a thread past
    // the limit. Lowering the hard limit too keeps a process without privileges from raising it
    // again.
    const rlimit none { 0, 0 };
    setrlimit (RLIMIT_RTPRIO, &none);

    // Process id 0 means the calling thread. Linux keeps capabilities per thread and new threads
    // inherit them, so this has to run before the others are started.
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[2] {};

    // Reads the current sets first, so that only one bit changes and the other capabilities are
    // kept.
    if (syscall (SYS_capget, &header, data) != 0)
        return false;

    // This version spreads the capabilities over two 32-bit words: the quotient picks the word,
    // the remainder the bit.
    const auto bit = 1u << (CAP_SYS_NICE % 32);
    data[CAP_SYS_NICE / 32].effective &= ~bit;
    // Without the permitted bit the thread cannot switch the capability back on; the effective set
    // must stay within the permitted one, so both are cleared.
    data[CAP_SYS_NICE / 32].permitted &= ~bit;
    data[CAP_SYS_NICE / 32].inheritable &= ~bit;
    return syscall (SYS_capset, &header, data) == 0;
#else
    return false;
#endif
}
