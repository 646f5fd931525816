#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "SimulatedMidiPort.h"
#include "core/ports/OutputWire.h"
#include "tests/support/synth/AutomatedMusic.h"
#include "tests/support/synth/NrpnWire.h"

/** The output's wire in simulated time: the decisions of the real wire thread (OutputWire), the
    producers' rings and table, and a simulated port with its cable, driven by a clock that only
    moves when the simulation says so. Ten minutes of cable take a fraction of a second.

    The wire "thread" wakes when the wire asks to, and at least every millisecond, as the real
    one does; `lateness` can make each wake-up late, as on a loaded machine. */
class WireSimulation
{
public:
    explicit WireSimulation (SimulatedMidiPort::Settings port = SimulatedMidiPort::cable(),
                             OutputWire::Settings wire = OutputWire::Settings(), int lanes = 1);

    //==============================================================================================
    // Producers, at the simulated time
    /** One message on an instance's audio lane. */
    void send (const std::vector<juce::uint8>& bytes, double dueMs, int lane = 0);
    /** A parameter value in the table, offered now. */
    void offer (int channel, int nrpn, int value, double dueMs);
    /** A program selection or SysEx, sent now. */
    void command (MidiRecord::Kind kind, int channel, const std::vector<juce::uint8>& bytes);
    /** The next command's epoch is published before the command is sent: values offered now
        carry it. */
    void announceCommand();
    /** A message from a thread that may wait (the on-screen keyboard), due now. */
    void sendNow (const std::vector<juce::uint8>& bytes);

    //==============================================================================================
    /** Runs the wire until the clock reaches `untilMs`. */
    void runUntil (double untilMs);
    /** Runs until nothing waits any more (at most `longestMs` more). */
    void runUntilWritten (double longestMs = 600000.0);
    /** The output closes: the wire ends every note and writes what it owes, then stops. */
    void close();
    /** Plays the music into the wire block by block for `seconds` (on channel 1, on the first
        lane), lets the wire finish and judges what arrived. */
    AutomatedMusic::Figures play (AutomatedMusic& music, double seconds);

    /** A lateness for wake-ups on a busy machine: mostly a little, now and then up to `worstMs`. */
    static std::function<double()> busyMachine (double worstMs);

    double nowMs = 1000.0;
    /** Extra delay of each wake-up, in ms; none by default. */
    std::function<double()> lateness;
    /** The port refuses the writes this says (its bytes, size); none by default. */
    std::function<bool (const juce::uint8*, int)> refuses;
    /** The most messages the wire looked at in one pass. */
    std::uint64_t longestPassLooks = 0;
    /** A write returns only once the cable has carried it (a driver that waits), not at once. */
    bool writesReturnWhenGone = false;

    //==============================================================================================
    std::vector<SimulatedMidiPort::Arrival> arrivals() const { return port->arrivals(); }
    /** What reached the far end, in order, a SysEx sent in pieces whole where its F7 arrived. */
    NrpnWire::Messages farEnd() const;
    const OutputWire::Figures& figures() const { return wire.figures(); }

    std::shared_ptr<SimulatedMidiPort> port;

private:
    WaitingValueTable table;
    MidiRecordRing commands { 1 << 16 };
    std::vector<std::unique_ptr<TimedMessageLane>> lanes;
    OutputWire wire;
    juce::uint32 epoch = 0;
    bool announced = false;
};
