#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "MidiDeviceSeam.h"
#include "MidiRecordRing.h"
#include "OutputWire.h"
#include "TimedMessageLane.h"
#include "WaitingValueTable.h"

/** One parameter change bound for the synthesizer as an NRPN form. */
struct ParameterChange
{
    int channel = 1;        // 1 .. 16
    int nrpn = 0;           // 0 .. 255, or the clock mode (WaitingValueTable)
    int value = 0;          // 0 .. 16383
    double dueMs = 0.0;     // on the clock of juce::Time::getMillisecondCounterHiRes; no number: now
};

/** One MIDI output device as every plug-in instance that sends to it shares it: the synthesizer
    behind it hears one stream, so what it already has (the NRPN trimming), what the cable can
    carry and what goes first belong here, not to an instance.

    One thread owns the wire: it alone writes to the device, so what it hands over is what the
    port got, in that order (OutputWire decides what and when). Everybody else hands over
    without waiting for it:
    - each instance's audio thread through a lane of its own (TimedMessageLane), wait-free;
    - parameter values from any thread through the table (WaitingValueTable), wait-free;
    - the rest (program selection, SysEx, the on-screen keyboard, the keyboard controller's
      messages) from threads that may wait, one at a time, through one ring of ordered messages.
    The wire thread runs at real-time priority where the system permits and wakes when the next
    message is due, and at least every millisecond: the audio thread may not wake it. When the
    last port lets go, it writes what falls due soon, then cuts what is under way and leaves the
    synthesizer silent (OutputWire::close) before it stops; the whole close returns on the
    closing thread within about 250 ms, and the wire thread has ended by then. The device is
    open once at a time: opening it again while its wire closes waits for the close.

    Every time is on the clock of juce::Time::getMillisecondCounterHiRes. */
class SharedMidiOutput : private juce::Thread
{
public:
    /** Device `index` (0-based) of the devices in use, opened once and shared while any port
        holds it, whatever its index when each port opened it (the devices' identifiers tell);
        null when it cannot be opened. While the device's last wire is closing this waits until
        it has closed the device (a bounded time). */
    static std::shared_ptr<SharedMidiOutput> open (int index);

    SharedMidiOutput (std::shared_ptr<MidiDeviceSeam> seam, std::unique_ptr<MidiOutputDevice> device);
    ~SharedMidiOutput() override;

    /** A lane for one port's audio thread to use until it gives it back (message thread). */
    TimedMessageLane& claimLane();
    void releaseLane (TimedMessageLane& lane);

    /** Any thread, wait-free: a parameter value, the latest winning while it waits. False when
        its NRPN number has no slot. */
    bool offerParameter (const ParameterChange& change);

    /** Threads that may wait (not the audio thread): one message due at `dueMs`. */
    bool sendTimed (const juce::uint8* bytes, int size, double dueMs);
    /** Threads that may wait: messages that keep their order among themselves and come after
        the parameter values offered before them (a program selection, a SysEx). */
    bool sendCommand (MidiRecord::Kind kind, int channel, const juce::uint8* bytes, int size);

    /** Waits until everything handed over so far and due by `uptoMs` has been written; false
        when that took longer than `timeoutMs`. Threads that may wait. */
    bool waitUntilWritten (double uptoMs, int timeoutMs);
    /** The same for every output opened through `seam`. */
    static bool waitUntilWritten (const MidiDeviceSeam& seam, double uptoMs, int timeoutMs);

    /** The wire's own figures (what it left out, what the port refused). */
    OutputWire::Figures figures() const;

    static double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

private:
    struct LaneNode
    {
        TimedMessageLane lane;
        LaneNode* next = nullptr;
    };

    static OutputWire::Settings wireSettingsFor (const MidiOutputDevice& device);

    void run() override;
    void writePass();
    void publishPass (juce::uint64 requestsSeen);
    void wake();
    void closeWire();
    /** Hands the wire every instance's lane. */
    auto eachLane()
    {
        return [this] (auto&& take)
        {
            for (auto* node = lanes.load (std::memory_order_acquire); node != nullptr; node = node->next)
                take (node->lane);
        };
    }
    bool pushOrdered (MidiRecord header, const juce::uint8* bytes);

    const std::shared_ptr<MidiDeviceSeam> seam;   // keeps the registry's key alive
    std::unique_ptr<MidiOutputDevice> device;
    WaitingValueTable table;
    std::atomic<juce::uint32> epoch { 0 };

    std::mutex senders;                            // the ordered ring's writers, one at a time
    MidiRecordRing ordered { 1 << 16 };
    std::mutex lanesLock;                          // claiming and releasing lanes
    std::atomic<LaneNode*> lanes { nullptr };      // never shrinks while the output lives

    OutputWire wire;                               // wire thread only

    std::mutex wakeLock;
    std::condition_variable wakeCondition;
    bool wakeRequested = false;
    std::atomic<bool> closing { false };

    /** Counts the waits for the wire (waitUntilWritten): a pass that saw a request's number
        began after everything handed over before the request. */
    std::atomic<juce::uint64> requests { 0 };
    mutable std::mutex passLock;
    std::condition_variable passDone;
    juce::uint64 requestsServed = 0;
    double earliestWaitingMs = 0.0;
    OutputWire::Figures lastFigures;
};
