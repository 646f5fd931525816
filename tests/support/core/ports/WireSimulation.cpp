/*
 * Runs an OutputWire on one thread against a clock held in nowMs. Producer calls only fill the
 * lanes, the value table or the command ring; nothing is written until runUntil lets the wire make
 * its passes. Each pass hands its bytes to the simulated port at the current simulated time, and
 * the results are read from what the port recorded. Producers therefore call between runs, after
 * moving the clock to the moment they want to play.
 */
#include "WireSimulation.h"

#include <algorithm>
#include <random>

namespace
{
constexpr double pollMs = 1.0;
// The least the clock moves after a pass, so that a wake time already past cannot stall runUntil.
constexpr double shortestSleepMs = 0.05;
}

WireSimulation::WireSimulation (SimulatedMidiPort::Settings portSettings, OutputWire::Settings wireSettings, int laneCount)
    : port (std::make_shared<SimulatedMidiPort> (portSettings)),
      wire (wireSettings)
{
    for (int i = 0; i < laneCount; ++i)
        lanes.push_back (std::make_unique<TimedMessageLane>());
}

// The lane must be below the laneCount given to the constructor; no check is made here.
void WireSimulation::send (const std::vector<juce::uint8>& bytes, double dueMs, int lane)
{
    lanes[(size_t) lane]->send (bytes.data(), (int) bytes.size(), dueMs);
}

void WireSimulation::offer (int channel, int nrpn, int value, double dueMs)
{
    table.offer (channel, nrpn, value, dueMs, epoch);
}

void WireSimulation::command (MidiRecord::Kind kind, int channel, const std::vector<juce::uint8>& bytes)
{
    MidiRecord header;
    header.dueMs = nowMs;
    header.kind = kind;
    header.channel = (juce::uint8) channel;
    header.size = (juce::uint16) bytes.size();
    // A command opens a new epoch unless announceCommand() already did. From epoch 4 both ways
    // send it with 5, but after an announcement the values offered in between carry 5 as well.
    header.epoch = announced ? epoch : ++epoch;
    announced = false;
    commands.push (header, bytes.data());
}

void WireSimulation::announceCommand()
{
    ++epoch;
    announced = true;
}

// Leaves the record's kind and epoch at their defaults and does not advance the epoch, so values
// offered around it are unaffected.
void WireSimulation::sendNow (const std::vector<juce::uint8>& bytes)
{
    MidiRecord header;
    header.dueMs = nowMs;
    header.size = (juce::uint16) bytes.size();
    commands.push (header, bytes.data());
}

void WireSimulation::runUntil (double untilMs)
{
    while (nowMs < untilMs)
    {
        const auto looksBefore = wire.messagesLookedAt();
        wire.pass (table, commands,
                   [this] (auto&& take)
                   {
                       for (auto& lane : lanes)
                           take (*lane);
                   },
                   [this] (const juce::uint8* bytes, int size)
                   {
                       // A refused write never reaches the port, so it leaves no arrival; the wire
                       // is only told false.
                       if (refuses && refuses (bytes, size))
                           return false;

                       const bool told = port->write (bytes, size, nowMs);

                       // Moves the clock in the middle of a pass. The wire sees it at once,
                       // because the clock it was given reads nowMs.
                       if (writesReturnWhenGone)
                           nowMs = std::max (nowMs, port->drainedAtMs());

                       return told;
                   },
                   [this] { return nowMs; });

        longestPassLooks = std::max (longestPassLooks, wire.messagesLookedAt() - looksBefore);

        const double wake = std::min (wire.wakeAtMs(), nowMs + pollMs);
        // From 1000, a wake at 1000.3 is kept, one at 1005 becomes 1001 and one at 990 becomes
        // 1000.05. Lateness is added before the cut at untilMs, so it cannot carry the sleep past
        // the producer's next turn.
        nowMs = std::min (untilMs, std::max (wake, nowMs + shortestSleepMs) + (lateness ? lateness() : 0.0));
    }
}

// Goes in steps of 1 ms and gives up without a sign once longestMs has passed.
void WireSimulation::runUntilWritten (double longestMs)
{
    const double giveUp = nowMs + longestMs;

    while (nowMs < giveUp)
    {
        runUntil (nowMs + 1.0);

        bool lanesEmpty = commands.isEmpty();

        for (const auto& lane : lanes)
            lanesEmpty = lanesEmpty && lane->ring.isEmpty();

        // A message can wait in a ring, in the table or in the wire's own queue, so all of them
        // must be empty.
        if (lanesEmpty && ! table.hasOffers() && wire.earliestWaitingMs() == WireQueue::never)
            return;
    }
}

void WireSimulation::close()
{
    wire.close (table, commands, [this] (auto&& take) { for (auto& lane : lanes) take (*lane); }, nowMs);

    // These passes go through the same port callback, so refuses and writesReturnWhenGone apply
    // while closing too.
    while (! wire.isIdle())
        runUntil (nowMs + 1.0);
}

// A SysEx takes its place where its F7 arrived: F0 11, then F8, then 11 F7 gives F8 followed by F0
// 11 11 F7. One that never gets its F7 is left out.
NrpnWire::Messages WireSimulation::farEnd() const
{
    NrpnWire::Messages messages;
    std::vector<juce::uint8> sysEx;

    for (const auto& arrival : port->arrivals())
    {
        const auto& bytes = arrival.bytes;

        if (bytes[0] == 0xF0 || (! sysEx.empty() && bytes[0] < 0x80))
        {
            sysEx.insert (sysEx.end(), bytes.begin(), bytes.end());

            if (sysEx.back() == 0xF7)
            {
                messages.push_back (sysEx);
                sysEx.clear();
            }

            continue;
        }

        messages.push_back (bytes);
    }

    return messages;
}

AutomatedMusic::Figures WireSimulation::play (AutomatedMusic& music, double seconds)
{
    const AutomatedMusic::Output output {
        [this] (const std::vector<juce::uint8>& bytes, double dueMs) { send (bytes, dueMs); },
        [this] (int nrpn, int value, double dueMs) { offer (1, nrpn, value, dueMs); }
    };

    const double start = nowMs;
    // Rounds down to whole blocks.
    const auto blocks = (long) (seconds * 1000.0 / AutomatedMusic::blockMs);

    for (long b = 0; b < blocks; ++b)
    {
        const double blockStart = start + (double) b * AutomatedMusic::blockMs;
        runUntil (blockStart);
        music.playBlock (b, blockStart, output);
    }

    runUntilWritten();
    return music.judge (arrivals());
}

std::function<double()> WireSimulation::busyMachine (double worstMs)
{
    // The fixed seed makes every run repeat the same delays, and copies of the returned function
    // share one generator.
    auto random = std::make_shared<std::mt19937> (7);

    return [random, worstMs]
    {
        const double roll = std::uniform_real_distribution<double> (0.0, 1.0) (*random);
        // Nine wake-ups in ten are less than 0.18 ms late. The rest fall between 0.9 and 1 times
        // worstMs: a roll of 0.95 with a worst of 20 gives 19 ms.
        return roll < 0.9 ? roll * 0.2 : roll * worstMs;
    };
}
