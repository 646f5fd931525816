/*
 * Plays timed scenes into a WireSimulation and reduces what its port recorded to a few numbers. A
 * scene hands messages or values over at simulated times, with runUntil between them, and then
 * reads arrivals() or farEnd(). Values on channel 1 are rebuilt from their controllers, while
 * notes, pedals and SysEx are followed by small models of the receiving side.
 * passOverWaitingValues needs no simulation: it drives an OutputWire directly on a clock that
 * stands still. Pass durations come from steady_clock and vary between runs, unlike the simulated
 * figures.
 */
#include "WireScenarios.h"

#include <algorithm>
#include <chrono>
#include <map>

namespace
{
/** A value the far end's channel 1 completed, and when its last byte arrived. */
struct Delivered
{
    int nrpn = 0;
    int value = 0;
    double arrivedMs = 0.0;
};

// Follows the NRPN controllers as a receiver does: 99 and 98 select the parameter, 6 holds the
// upper seven bits of the value, and 38 completes it. Controllers 99, 98, 6 and 38 with data 0,
// 20, 2 and 44 give parameter 20, value 2 * 128 + 44 = 300.
std::vector<Delivered> deliveredOnChannelOne (const std::vector<SimulatedMidiPort::Arrival>& arrivals)
{
    std::vector<Delivered> delivered;
    int msb = 0, lsb = 0, valueMsb = 0;

    for (const auto& a : arrivals)
    {
        // Only control changes on the first channel count, so a stream on another channel cannot
        // disturb the selection kept here.
        if (a.bytes.size() != 3 || a.bytes[0] != 0xB0)
            continue;

        switch (a.bytes[1])
        {
            case 99: msb = a.bytes[2]; break;
            case 98: lsb = a.bytes[2]; break;
            case 6:  valueMsb = a.bytes[2]; break;
            // The selection and upper bits stay as they are, so a further 38 on its own completes
            // another value with them.
            case 38: delivered.push_back ({ msb * 128 + lsb, valueMsb * 128 + a.bytes[2], a.arrivedMs }); break;
            default: break;
        }
    }

    return delivered;
}
}

// The size must be at least 2 to hold both F0 and F7. The filler 0x11 is below 0x80, so it reads
// as data and cannot end the SysEx early.
std::vector<juce::uint8> WireScenarios::dump (int size)
{
    std::vector<juce::uint8> bytes ((size_t) size, 0x11);
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    return bytes;
}

int WireScenarios::hangingNotes (const std::vector<SimulatedMidiPort::Arrival>& arrivals)
{
    std::map<int, int> sounding;

    for (const auto& a : arrivals)
    {
        // The mask keeps the status bytes 0x80 to 0x9F, the note offs and note ons of all 16
        // channels. Controllers are skipped, so an all-notes-off does not clear a key here as it
        // does in farEndOf.
        if (a.bytes.size() != 3 || (a.bytes[0] & 0xE0) != 0x80)
            continue;

        const int key = (a.bytes[0] & 0x0F) * 128 + a.bytes[1];
        // One note off clears the key however many note ons came before it.
        sounding[key] = WireMessage::isNoteOn (a.bytes.data(), 3) ? sounding[key] + 1 : 0;
    }

    return (int) std::count_if (sounding.begin(), sounding.end(), [] (const auto& k) { return k.second > 0; });
}

// Each value is its own index, so an arrival finds its due time in dueOf without further
// bookkeeping. A value that never arrived adds no entry, so the result can hold fewer than 300.
std::vector<double> WireScenarios::delayedRamp (double delayMs)
{
    WireSimulation sim;
    std::map<int, double> dueOf;

    for (int i = 0; i < 300; ++i)
    {
        sim.runUntil (1000.0 + i * 10.0);
        dueOf[i] = sim.nowMs + delayMs;
        sim.offer (1, 20, i, dueOf[i]);
    }

    sim.runUntilWritten();
    std::vector<double> lateness;

    for (const auto& d : deliveredOnChannelOne (sim.arrivals()))
        if (d.nrpn == 20)
            lateness.push_back (d.arrivedMs - dueOf[d.value]);

    return lateness;
}

// The stream goes out on status 0xB1, which deliveredOnChannelOne ignores, so only the offered
// value is measured. A block of 480 samples lasts 10 ms.
double WireScenarios::formBesideAStream (double delayMs, int blockSamples)
{
    WireSimulation sim;
    const double blockMs = blockSamples * 1000.0 / 48000.0;
    const double spacingMs = 3.5;
    double nextController = 1000.0;
    double offeredAt = -1.0;

    for (double blockStart = 1000.0; blockStart < 3000.0; blockStart += blockMs)
    {
        sim.runUntil (blockStart);

        // nextController carries over from block to block, which keeps the 3.5 ms spacing even
        // when it does not divide the block length.
        for (; nextController < blockStart + blockMs; nextController += spacingMs)
            sim.send ({ 0xB1, 1, (juce::uint8) ((int) nextController % 128) }, nextController + delayMs);

        // The negative offeredAt doubles as the flag that makes this happen once, at the first
        // block that starts at or after 1500 ms.
        if (offeredAt < 0.0 && sim.nowMs >= 1500.0)
        {
            offeredAt = sim.nowMs;
            sim.offer (1, 20, 77, sim.nowMs);
        }
    }

    sim.runUntilWritten();

    for (const auto& d : deliveredOnChannelOne (sim.arrivals()))
        if (d.nrpn == 20 && d.value == 77)
            return d.arrivedMs - offeredAt;

    return -1.0;
}

double WireScenarios::tickLatenessBehindDumps (bool writesReturnWhenGone, bool inPieces, int* dumpsWhole, bool passedThrough)
{
    OutputWire::Settings settings;
    settings.sysExInPieces = inPieces;
    WireSimulation sim (SimulatedMidiPort::cable(), settings);
    sim.writesReturnWhenGone = writesReturnWhenGone;
    std::vector<double> dueTicks;

    // A MIDI clock has 24 ticks per quarter note, so 120 BPM gives 48 a second, one every 20.83
    // ms.
    for (double t = 1000.0; t < 3000.0; t += 1000.0 / 48.0)
        dueTicks.push_back (t);

    size_t nextTick = 0;

    for (int block = 0; block < 200; ++block)
    {
        const double blockStart = 1000.0 + block * 10.0;
        sim.runUntil (blockStart);

        for (; nextTick < dueTicks.size() && dueTicks[nextTick] < blockStart + 10.0; ++nextTick)
            sim.send ({ 0xF8 }, dueTicks[nextTick]);

        // Block 20 starts at 1200 ms. Either branch hands over the same six dumps, 297 + 5 * 298 =
        // 1787 bytes, so the two routes can be compared.
        if (block == 20 && passedThrough)
        {
            for (int d = 0; d < 6; ++d)
                sim.send (dump (d == 0 ? 297 : 298), blockStart);
        }
        else if (block == 20)
        {
            sim.command (MidiRecord::Kind::soundReplaced, 1, dump (297));

            for (int d = 0; d < 5; ++d)
                sim.command (MidiRecord::Kind::synthRewritten, 1, dump (298));
        }
    }

    sim.runUntilWritten();

    if (dumpsWhole != nullptr)
    {
        *dumpsWhole = 0;

        // farEnd() has already joined the pieces of a SysEx up to its F7, so the length tells a
        // whole dump from a cut one.
        for (const auto& message : sim.farEnd())
            *dumpsWhole += message.size() >= 297 && message.front() == 0xF0 ? 1 : 0;
    }

    std::vector<double> arrived;

    for (const auto& a : sim.arrivals())
        if (a.bytes == std::vector<juce::uint8> { 0xF8 })
            arrived.push_back (a.arrivedMs);

    // Ticks are identical and can only be paired by order. With one lost or doubled the pairs
    // would be wrong, so a huge lateness is returned instead.
    if (arrived.size() != dueTicks.size())
        return 1.0e9;

    // Starting from zero means that a tick ahead of its time counts as on time.
    double worst = 0.0;

    for (size_t i = 0; i < arrived.size(); ++i)
        worst = std::max (worst, arrived[i] - dueTicks[i]);

    return worst;
}

WireScenarios::BurstPass WireScenarios::lateBurst (int events)
{
    WireSimulation sim;

    // Handed over in chunks the lane holds, all due at 1200 ms; the wire wakes at 1350.
    for (int i = 0; i < events / 2; ++i)
    {
        // Gives channel nibbles 1 to 15. For i = 300 that is 1 + 2 = 3 and note 300 % 128 = 44, so
        // the pair is 0x93 44 and 0x83 44.
        const auto channel = (juce::uint8) (1 + (i / 128) % 15);
        sim.send ({ (juce::uint8) (0x90 + channel), (juce::uint8) (i % 128), 100 }, 1200.0);
        sim.send ({ (juce::uint8) (0x80 + channel), (juce::uint8) (i % 128), 0 }, 1200.0);

        // After every 250 pairs, 500 messages, the wire runs briefly to take them out of the lane
        // before more are sent.
        if (i % 250 == 249)
            sim.runUntil (sim.nowMs + 0.05);
    }

    sim.runUntil (sim.nowMs + 0.05);
    // The clock is moved by hand, without a pass, so everything due at 1200 is already 150 ms late
    // when the wire next looks. The count is reset so that the passes that took the messages in
    // are left out.
    sim.nowMs = 1350.0;
    sim.longestPassLooks = 0;

    // Each run of the wire is one pass or less: its own time is the pass's.
    BurstPass figures;

    while (sim.nowMs < 4000.0)
    {
        const auto started = std::chrono::steady_clock::now();
        sim.runUntil (sim.nowMs + 0.05);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
        figures.longestPassMs = std::max (figures.longestPassMs, took.count());
    }

    figures.longestPassLooks = sim.longestPassLooks;
    figures.noteOnsLeftOut = sim.figures().noteOnsLeftOut;
    figures.hangingNotes = hangingNotes (sim.arrivals());
    return figures;
}

// Reads each message twice: byte by byte for the SysEx state, which carries over from one message
// to the next, then as a three-byte channel message for notes and pedals.
WireScenarios::FarEnd WireScenarios::farEndOf (const std::vector<std::vector<juce::uint8>>& messages)
{
    FarEnd far;
    std::vector<int> sounding ((size_t) WireMessage::noteKeys, 0);
    bool pedal[16] {};

    for (const auto& m : messages)
    {
        for (size_t i = 0; i < m.size(); ++i)
        {
            const auto byte = m[i];

            // Real-time bytes, 0xF8 and up, may stand inside a SysEx and leave it open. F0 11 F8
            // 11 F7 counts one ended and nothing foreign inside; F0 11 90 counts one ended and one
            // foreign byte.
            if (far.inSysEx && byte >= 0x80 && byte < 0xF8)
            {
                // Its end, or the status byte that cuts it.
                far.inSysEx = false;
                ++far.sysExEnded;

                if (byte != 0xF7)
                    ++far.bytesInsideSysEx;
            }

            // Comes after the check above, so an F0 inside an open SysEx first ends the old one
            // and then begins a new one.
            if (byte == 0xF0)
                far.inSysEx = true;
        }

        if (m.empty() || m[0] >= 0xF0 || m[0] < 0x80 || m.size() != 3)
            continue;

        const int channel = m[0] & 0x0F;

        // Clearing a channel relies on noteKeyOf placing its notes in a run of 128: channel nibble
        // 2 covers keys 256 to 383.
        if (WireMessage::isNoteOn (m.data(), 3))
            ++sounding[(size_t) WireMessage::noteKeyOf (m.data())];
        else if (WireMessage::isNoteOff (m.data(), 3))
            sounding[(size_t) WireMessage::noteKeyOf (m.data())] = 0;
        else if ((m[0] & 0xF0) == 0xB0 && (m[1] == 123 || m[1] == 120))
            std::fill (sounding.begin() + channel * 128, sounding.begin() + channel * 128 + 128, 0);
        else if ((m[0] & 0xF0) == 0xB0 && (m[1] == 64 || m[1] == 121))
            pedal[channel] = m[1] == 64 && m[2] >= 64;
    }

    far.notesSounding = (int) std::count_if (sounding.begin(), sounding.end(), [] (int n) { return n > 0; });
    far.pedalsDown = (int) std::count (std::begin (pedal), std::end (pedal), true);
    return far;
}

WireScenarios::FarEnd WireScenarios::farEndOf (const std::vector<SimulatedMidiPort::Arrival>& arrivals)
{
    std::vector<std::vector<juce::uint8>> messages;

    for (const auto& a : arrivals)
        messages.push_back (a.bytes);

    return farEndOf (messages);
}

WireScenarios::WaitingValuesPass WireScenarios::passOverWaitingValues (int values)
{
    OutputWire::Settings settings;
    // Without a limit on the port's rate, pacing does not hold back the pass being measured.
    settings.portBytesPerMs = PortModel::unlimited;
    auto wire = std::make_unique<OutputWire> (settings);
    WaitingValueTable table;
    MidiRecordRing commands { 1 << 10 };
    const auto noLanes = [] (auto&&) {};
    const auto accept = [] (const juce::uint8*, int) { return true; };
    double now = 1000.0;

    // One value a take: the table holds the latest of a parameter until the wire takes it.
    for (int i = 0; i < values; ++i)
    {
        // Due times rise by 0.01 ms from 2000, so none of these values is due while the clock
        // stands at 1000.
        table.offer (1, 15, i % 128, now + 1000.0 + i * 0.01, 0);
        wire->takeOffers (table);
    }

    table.offer (1, 15, 77, now, 0);
    WaitingValuesPass figures;
    // Taken after the values are queued, so only the work of the one pass below is counted.
    const auto looksBefore = wire->valuesLookedAt();
    const auto started = std::chrono::steady_clock::now();
    wire->pass (table, commands, noLanes, accept, [&now] { return now; });
    figures.passMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - started).count();
    figures.valuesLookedAt = wire->valuesLookedAt() - looksBefore;
    return figures;
}
