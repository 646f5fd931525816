// The output port shared by every instance on a device: parameter changes paced to the cable
// and trimmed in wire order, timed messages never held back, and nothing allocated to send.
// The wire's own decisions are tested in simulated time (OutputWireTest); here the real wire
// thread writes to virtual devices, with or without a simulated cable in front.

#include <gtest/gtest.h>

#include "core/ports/MIDI_OUT_Control.h"
#include "tests/support/common/AllocationCounter.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/core/ports/VirtualMidiDevices.h"
#include "tests/support/core/ports/WireScenarios.h"
#include "tests/support/synth/NrpnWire.h"
#include "tests/support/synth/SimulatedMophoX4.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <thread>
#include <vector>

namespace
{
using Bytes = std::vector<juce::uint8>;

// The default due time is taken afresh at each call, so a change built without one is due at the
// moment it is built.
ParameterChange change (int nrpn, int value, double dueMs = SharedMidiOutput::nowMs(), int channel = 1)
{
    return { channel, nrpn, value, dueMs };
}

// Two instances on one virtual output, whose far end is a simulated synthesizer. Port numbers
// given to openPort start at 1 and 0 closes the port, while the virtual devices count from 0:
// openPort (1) opens what devices calls output 0.
class SharedMidiOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useTemporaryHome();
        devices = VirtualMidiDevices::install();
        devices->addOutput ("Synth In");
        devices->addInput ("Synth Out");
        synth.connect (*devices, 0, 0);
        first.openPort (1);
        second.openPort (1);
    }

    // Both ports close while the virtual devices are still installed, so the wire ends before its
    // device goes.
    void TearDown() override
    {
        first.openPort (0);
        second.openPort (0);
        VirtualMidiDevices::uninstall();
    }

    // Waiting through first covers what second sent as well, as both write to one wire; false
    // means that 30 s were not enough.
    bool settle() { return first.waitUntilWritten (30000); }

    /** Reopens both ports behind a simulated cable. */
    std::shared_ptr<SimulatedMidiPort> putCableInFront()
    {
        // Both have to let go: the device stays open while either uses it, and the cable is put in
        // place for the next opening.
        first.openPort (0);
        second.openPort (0);
        auto port = std::make_shared<SimulatedMidiPort>();
        devices->setOutputPort (0, port);
        first.openPort (1);
        second.openPort (1);
        return port;
    }

    /** The last value the synthesizer got for each NRPN number, read from its wire. */
    std::map<int, int> lastValues() const
    {
        // Received values are walked in wire order, so a later value overwrites an earlier one. A
        // number that never arrived has no entry, and last.at() then throws rather than passing as
        // 0.
        std::map<int, int> last;

        for (const auto& [nrpn, value] : NrpnWire::values (synth.received()))
            last[nrpn] = value;

        return last;
    }

    std::shared_ptr<VirtualMidiDevices> devices;
    SimulatedMophoX4 synth;
    MIDI_OUT_Control first, second;
};
}

TEST_F (SharedMidiOutputTest, InstancesOnOneDeviceShareItAndItsTrimming)
{
    EXPECT_EQ (devices->openOutputCount (0), 1);
    EXPECT_EQ (devices->timesOpened (false, 0), 1);

    // NRPN 5 with value 10 takes four controllers: 99 and 98 carry the number as 0 * 128 + 5, 6
    // and 38 the value as 0 * 128 + 10. Going on to 11 changes the low half alone, so one
    // controller 38 is enough. Waiting in between keeps 10 from being replaced by 11 before it is
    // written.
    first.sendParameter (change (5, 10));
    ASSERT_TRUE (settle());
    second.sendParameter (change (5, 11));
    ASSERT_TRUE (settle());

    // The second instance's form is trimmed against what the first one sent.
    EXPECT_EQ (synth.receivedControllers(), (std::vector<std::pair<int, int>> { { 99, 0 }, { 98, 5 }, { 6, 0 }, { 38, 10 }, { 38, 11 } }));

    first.openPort (0);
    EXPECT_EQ (devices->openOutputCount (0), 1) << "the other instance still uses it";
    second.openPort (0);
    EXPECT_EQ (devices->openOutputCount (0), 0);
}

TEST_F (SharedMidiOutputTest, AChangeOnAnIdleCableLeavesWithoutWaitingForAnything)
{
    const double offered = SharedMidiOutput::nowMs();
    first.sendParameter (change (20, 101));
    EXPECT_EQ (synth.receivedControllers(), (std::vector<std::pair<int, int>> { { 99, 0 }, { 98, 20 }, { 6, 0 }, { 38, 101 } }));

    // The wire thread looks every millisecond; a loaded machine may keep it waiting a while.
    for (const auto& s : devices->sentTo (0))
    {
        EXPECT_GE (s.atMs, offered);
        EXPECT_LT (s.atMs, offered + 500.0);
    }
}

TEST_F (SharedMidiOutputTest, AFloodFromTwoThreadsIsPacedToTheCableAndEndsAtTheLastValues)
{
    // 130 and 184 lie above 127, so their forms differ from the others in controller 99 too (130 =
    // 1 * 128 + 2), and switching between the numbers exercises both halves.
    constexpr int nrpns[] = { 0, 2, 5, 20, 44, 101, 130, 184 };
    constexpr int rounds = 3000;

    // Offset 0 takes the even entries and offset 1 the odd ones, so each number belongs to one
    // thread and its last value does not depend on how the threads interleave.
    const auto flood = [&] (MIDI_OUT_Control& port, int offset)
    {
        for (int r = 0; r < rounds; ++r)
        {
            for (int i = offset; i < 8; i += 2)
                port.sendParameter (change (nrpns[i], (r * 7 + i) % 200));

            if (r % 20 == 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    };

    const auto cable = putCableInFront();
    std::thread other ([&] { flood (second, 1); });
    flood (first, 0);
    other.join();
    ASSERT_TRUE (settle());

    // A MIDI cable carries 31,250 bits a second at 10 bits a byte, which makes 3125 bytes; the 12
    // on top leave room for one whole form of four 3-byte controllers.
    EXPECT_LE (cable->mostBytesInASecond(), 3125 + 12);
    EXPECT_LT (cable->longestBacklogMs(), 10.0) << "parameter forms piled up in the port";
    EXPECT_EQ (cable->droppedMessages(), 0);
    EXPECT_EQ (NrpnWire::firstCutForm (synth.received()), -1);

    const auto last = lastValues();

    // The last round is 2999, and 2999 * 7 = 20993 leaves 193 modulo 200: the first number ends at
    // 193, the eighth at 0.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (last.at (nrpns[i]), ((rounds - 1) * 7 + i) % 200) << "nrpn " << nrpns[i];
}

TEST_F (SharedMidiOutputTest, TimedMessagesAreNeitherHeldBackNorCrowdedOutByParameters)
{
    juce::MidiBuffer clock;
    clock.addEvent (juce::MidiMessage::midiClock(), 0);
    // The velocity is spelled out as 0 so that the message can be matched byte for byte against
    // 0x80, 60, 0.
    juce::MidiBuffer noteOff;
    noteOff.addEvent (juce::MidiMessage::noteOff (1, 60, (juce::uint8) 0), 0);
    int ticks = 0;

    for (int r = 0; r < 20000; ++r)
    {
        for (int nrpn = 0; nrpn < 8; ++nrpn)
            first.sendParameter (change (nrpn, r % 128));

        if (r % 10 == 0)
        {
            const double due = SharedMidiOutput::nowMs() + 5.0;
            first.sendBlockAt (clock, due, 1000.0);
            first.sendBlockAt (noteOff, due, 1000.0);
            ++ticks;
        }
    }

    const auto sent = devices->sentTo (0);
    int clockSeen = 0, noteOffs = 0;

    for (const auto& s : sent)
    {
        clockSeen += s.bytes == Bytes { 0xF8 } ? 1 : 0;
        noteOffs += s.bytes == Bytes { 0x80, 60, 0 } ? 1 : 0;
    }

    EXPECT_EQ (clockSeen, ticks);
    EXPECT_EQ (noteOffs, ticks);
    // The loop makes 160,000 changes, and as each round gives a number a new value, trimming alone
    // would still leave at least one message for each. Staying below 24,000 (2 * 2000 timed ones
    // and 20,000 more) takes merging of values that were overtaken while they waited.
    EXPECT_LT (sent.size(), (size_t) (2 * ticks + 20000)) << "parameter values were not merged";
    ASSERT_TRUE (settle());
}

TEST_F (SharedMidiOutputTest, EveryTimeIsOnOneClockAndATimeThatIsNoNumberMeansNow)
{
    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    const double before = SharedMidiOutput::nowMs();

    first.sendBlockAt (note, std::numeric_limits<double>::quiet_NaN(), 44100.0);
    first.sendBlockAt (note, before, std::numeric_limits<double>::quiet_NaN());
    first.sendNow (note);
    first.sendParameter (change (3, 4, std::numeric_limits<double>::quiet_NaN()));
    ASSERT_TRUE (settle());
    const double after = SharedMidiOutput::nowMs();

    const auto sent = devices->sentTo (0);
    // Three notes and the four controllers of a first NRPN form.
    ASSERT_EQ (sent.size(), 7u);

    for (const auto& s : sent)
    {
        EXPECT_GE (s.atMs, before);
        EXPECT_LE (s.atMs, after);
    }
}

/** An output that only counts what it is handed, so that whatever allocates is the sender. */
class CountingOutputs : public MidiDeviceSeam
{
public:
    // Holds a reference to the counter of the CountingOutputs that opened it, so that object has
    // to outlive the device. The count itself can still be read once the device is closed.
    struct Device : MidiOutputDevice
    {
        explicit Device (std::atomic<int>& counter) : messages (counter) {}
        bool writeNow (const juce::uint8*, int) override { ++messages; return true; }
        std::atomic<int>& messages;
    };

    juce::StringArray inputNames() override { return {}; }
    juce::StringArray outputNames() override { return { "Counting" }; }
    std::unique_ptr<MidiInputDevice> openInput (int, juce::MidiInputCallback*) override { return nullptr; }
    std::unique_ptr<MidiOutputDevice> openOutput (int) override { return std::make_unique<Device> (messages); }

    std::atomic<int> messages { 0 };
};

TEST (SharedMidiOutputAllocationTest, SendingAParameterAllocatesNothing)
{
    if (! AllocationCounter::seesEveryAllocation())
        GTEST_SKIP() << "this build cannot watch malloc";

    auto outputs = std::make_shared<CountingOutputs>();
    MidiDeviceSeam::install (outputs);
    MIDI_OUT_Control port;
    port.openPort (1);
    ASSERT_TRUE (port.isOpen);

    long allocations = 0;

    {
        // The counter lives for the sends alone: opening the port, waiting for the wire and the
        // checks themselves may allocate.
        const AllocationCounter counter;

        // Each number comes round every 16 sends with a value 16 further on (modulo 128), so no
        // send repeats the value before it and can be dropped as unchanged.
        for (int r = 0; r < 5000; ++r)
            port.sendParameter (change (r % 16, r % 128));

        allocations = counter.count();
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_TRUE (port.waitUntilWritten (20000));
    EXPECT_GT (outputs->messages.load(), 0) << "nothing reached the device";
    port.openPort (0);
    MidiDeviceSeam::install (nullptr);
}

TEST_F (SharedMidiOutputTest, OnlyWholeSysExMessagesAreSent)
{
    const std::vector<Bytes> refused = {
        { 0xF0, 0x01, 0x29 },                  // no end
        { 0x01, 0x29, 0xF7 },                  // no start
        { 0xF0, 0x01, 0x90, 0x29, 0xF7 },      // a status byte inside
        { 0xF0 },
    };

    for (const auto& bytes : refused)
        first.sendSysEx ({ bytes.data(), (int) bytes.size() });

    first.sendSysEx ({ 0xF0, 0x01, 0x29, 0x0E, 0xF7 });
    EXPECT_EQ (synth.received(), (std::vector<Bytes> { { 0xF0, 0x01, 0x29, 0x0E, 0xF7 } }));
}

TEST_F (SharedMidiOutputTest, ClosingTheLastPortWritesEveryNoteOffHeldBackByADelay)
{
    for (const double delayMs : { 150.0, 200.0, 1000.0 })
    {
        synth.clearReceived();
        first.openPort (1);
        second.openPort (1);

        // Notes played now with their note offs at the end of the latency page's delay, and a
        // note whose note off never came.
        juce::MidiBuffer notes, ends;
        notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        notes.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 0);
        ends.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
        const double now = SharedMidiOutput::nowMs();
        first.sendBlockAt (notes, now, 48000.0);
        // The ports close right after this, well before the note off is due, so the close itself
        // has to see to it.
        first.sendBlockAt (ends, now + delayMs, 48000.0);

        const auto closing = std::chrono::steady_clock::now();
        first.openPort (0);
        second.openPort (0);
        EXPECT_LT (std::chrono::steady_clock::now() - closing, std::chrono::seconds (5));

        std::map<int, int> sounding;

        // The mask 0xE0 lets note offs (0x80 to 0x8F) and note ons (0x90 to 0x9F) through and
        // nothing else: 0xB0 & 0xE0 is 0xA0. The last message for a key decides whether it still
        // sounds.
        for (const auto& m : synth.received())
            if (m.size() == 3 && (m[0] & 0xE0) == 0x80)
                sounding[m[1]] = WireMessage::isNoteOn (m.data(), 3) ? 1 : 0;

        EXPECT_EQ (sounding[60], 0) << delayMs << " ms: its note off was never written";
        EXPECT_EQ (sounding[62], 0) << delayMs << " ms: a note was left sounding";
        EXPECT_EQ (sounding.size(), 2u);
    }
}

namespace
{
/** The virtual devices, with a device plugged in at the head of the list once `plugIn` is set. */
class PluggingSeam : public MidiDeviceSeam
{
public:
    explicit PluggingSeam (std::shared_ptr<VirtualMidiDevices> virtualDevices) : devices (std::move (virtualDevices)) {}

    juce::StringArray inputNames() override { return devices->inputNames(); }
    juce::StringArray outputNames() override
    {
        auto names = devices->outputNames();

        if (plugIn)
            names.insert (0, "Plugged In");

        return names;
    }

    std::unique_ptr<MidiInputDevice> openInput (int index, juce::MidiInputCallback* callback) override
    {
        return devices->openInput (index, callback);
    }

    std::unique_ptr<MidiOutputDevice> openOutput (int index) override
    {
        // Once plugIn is set the list is one longer at its head, so the shift is taken back out:
        // index 1 reaches the same physical output as index 0 did before.
        return devices->openOutput (plugIn ? index - 1 : index);
    }

    bool plugIn = false;

private:
    std::shared_ptr<VirtualMidiDevices> devices;
};
}

TEST_F (SharedMidiOutputTest, ADevicePluggedInMeanwhileStillLeavesOneWirePerPhysicalPort)
{
    first.openPort (0);
    second.openPort (0);
    auto seam = std::make_shared<PluggingSeam> (devices);
    MidiDeviceSeam::install (seam);

    auto before = SharedMidiOutput::open (0);
    ASSERT_NE (before, nullptr);
    seam->plugIn = true;
    // Index 1 is now the device that was opened as index 0; matching by index would open it a
    // second time.
    auto after = SharedMidiOutput::open (1);

    EXPECT_EQ (after, before) << "two wires to one port";
    EXPECT_EQ (devices->openOutputCount (0), 1);

    before.reset();
    after.reset();
    MidiDeviceSeam::install (devices);
}

//==================================================================================================
namespace
{
// All messages sit at sample 0; a MidiBuffer keeps events at one position in the order they were
// added, so they go in as listed.
juce::MidiBuffer bufferOf (const std::vector<Bytes>& messages)
{
    juce::MidiBuffer buffer;

    for (const auto& m : messages)
        buffer.addEvent (m.data(), (int) m.size(), 0);

    return buffer;
}

std::vector<Bytes> messagesOf (const std::vector<SimulatedMidiPort::Arrival>& arrivals)
{
    std::vector<Bytes> messages;

    for (const auto& a : arrivals)
        messages.push_back (a.bytes);

    return messages;
}
}

// A note sounding and a 20,000-byte SysEx passed through and under way (6.4 s of cable) when the
// last port closes: the close returned only after 3 s, the dump cut without its end and the
// note never ended.
TEST_F (SharedMidiOutputTest, ClosingUnderALongSysExReturnsSoonAndLeavesTheSynthesizerSilent)
{
    auto cable = putCableInFront();
    second.openPort (0);
    first.sendBlockAt (bufferOf ({ { 0x90, 60, 100 } }), SharedMidiOutput::nowMs(), 48000.0);
    // The note has to be on the cable before the dump, so that it is already sounding when the
    // close comes.
    ASSERT_TRUE (settle());
    first.sendBlockAt (bufferOf ({ WireScenarios::dump (20000) }), SharedMidiOutput::nowMs(), 48000.0);
    // Long enough for the dump to be under way, far too short for it to finish: 150 ms of cable
    // carry about 470 of its 20,000 bytes.
    std::this_thread::sleep_for (std::chrono::milliseconds (150));

    const auto closing = std::chrono::steady_clock::now();
    first.openPort (0);
    const auto took = std::chrono::steady_clock::now() - closing;

    // About 200 ms; generous for a loaded machine, and far from the 3 s it took.
    EXPECT_LT (took, std::chrono::milliseconds (1500));

    const auto far = WireScenarios::farEndOf (cable->arrivals());
    // One end for the one dump that began: the close has to finish it with an end byte rather than
    // just stop.
    EXPECT_EQ (far.sysExEnded, 1);
    EXPECT_FALSE (far.inSysEx) << "the dump was cut without its end";
    EXPECT_EQ (far.notesSounding, 0) << "the note was left sounding";
    EXPECT_LT (cable->arrivals().size(), 250u) << "the dump went on";
}

// A port change with the pedal down: the old device's synthesizer is left with the pedal up.
TEST_F (SharedMidiOutputTest, APortChangeLiftsThePedalTheWireLeftDown)
{
    const int other = devices->addOutput ("Other") + 1;
    first.sendShortNow (juce::MidiMessage::controllerEvent (1, 64, 127));
    first.sendShortNow (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    // The pedal (controller 64) is down, so this key release does not silence the note; lifting
    // the pedal does.
    first.sendShortNow (juce::MidiMessage::noteOff (1, 60));
    ASSERT_TRUE (settle());

    first.openPort (other);
    second.openPort (other);

    std::vector<Bytes> sent;

    for (const auto& m : devices->sentTo (0))
        sent.push_back (m.bytes);

    const auto far = WireScenarios::farEndOf (sent);
    EXPECT_EQ (far.pedalsDown, 0) << "the synthesizer keeps sustaining";
    EXPECT_EQ (sent.back(), (Bytes { 0xB0, 64, 0 }));
}

// An instance opening the device while the last wire on it closes (the close cutting a long
// dump): the device was opened a second time and the new instance's notes landed inside the
// old one's dump.
TEST_F (SharedMidiOutputTest, ADeviceOpenedWhileItsWireClosesIsNeverOpenTwice)
{
    auto cable = putCableInFront();
    second.openPort (0);
    first.sendBlockAt (bufferOf ({ WireScenarios::dump (20000) }), SharedMidiOutput::nowMs(), 48000.0);
    std::this_thread::sleep_for (std::chrono::milliseconds (100));

    // The close runs on its own thread, with 20 ms to get under way before second opens the same
    // device from here.
    std::thread closer ([this] { first.openPort (0); });
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    second.openPort (1);

    for (int n = 0; n < 20; ++n)
    {
        // Channel 2 gives the status byte 0x91, which tells these notes from anything first sent.
        second.sendShortNow (juce::MidiMessage::noteOn (2, 40 + n, (juce::uint8) 90));
        second.sendShortNow (juce::MidiMessage::noteOff (2, 40 + n));
    }

    closer.join();
    EXPECT_TRUE (second.waitUntilWritten (30000));
    second.openPort (0);

    EXPECT_EQ (devices->mostOpenAtOnce (0), 1) << "the device was open twice at once";
    const auto far = WireScenarios::farEndOf (messagesOf (cable->arrivals()));
    EXPECT_EQ (far.bytesInsideSysEx, 0) << "the new instance's notes landed inside the dump";
    EXPECT_EQ (far.notesSounding, 0);

    int notesOfTheNewInstance = 0;

    // Counts the note ons, keys 40 to 59; exactly 20 means that none was lost with the old wire
    // and none written twice.
    for (const auto& a : cable->arrivals())
        notesOfTheNewInstance += a.bytes.size() == 3 && a.bytes[0] == 0x91 ? 1 : 0;

    EXPECT_EQ (notesOfTheNewInstance, 20);
}
