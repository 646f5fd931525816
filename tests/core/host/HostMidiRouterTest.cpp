/*
 * Runs blocks of host MIDI through MidiCntrState and checks the ways a message can leave: back to
 * the host in the same buffer, as a code for the display, and through the output port to the
 * synthesizer. Events written by the controller and monitored host messages share one queue,
 * stamped by a fake clock, so their positions in the block can be worked out exactly. The second
 * fixture rebuilds the controller on a virtual device, and there the due times are compared with
 * JUCE's real clock. Display codes pile up until takeEvents empties them, so tests that compare
 * codes must start with none waiting.
 */
#include <gtest/gtest.h>

#include "core/controller/MidiCntrState.h"
#include "core/ports/MIDI_OUT_Control.h"
#include "core/ports/TimedMessageLane.h"
#include "tests/support/common/AllocationCounter.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/core/ports/VirtualMidiDevices.h"

#include <functional>
#include <vector>

namespace
{
using Bytes = std::vector<int>;

struct Sent
{
    int position;
    Bytes bytes;
};

// The router is handed the address of a plain function, which can carry no state, so the time is
// kept here. The fixtures set it anew for each test, so none inherits the time another left
// behind.
juce::uint32 fakeNowMs = 0;
juce::uint32 fakeClock() { return fakeNowMs; }

std::vector<Sent> contents (const juce::MidiBuffer& buffer)
{
    std::vector<Sent> sent;

    for (const auto event : buffer)
        sent.push_back ({ event.samplePosition, Bytes (event.data, event.data + event.numBytes) });

    return sent;
}

std::vector<int> positions (const juce::MidiBuffer& buffer)
{
    std::vector<int> result;

    for (const auto& s : contents (buffer))
        result.push_back (s.position);

    return result;
}

struct HostMidiRouterTest : ::testing::Test
{
    HostMidiRouterTest()
    {
        // Has to come before the controller is made, so that a home folder looked up during
        // construction is already the temporary one.
        useTemporaryHome();
        state = std::make_unique<MidiCntrState>();
        // Set before anything is queued: stamps from the real clock and from the fake one could
        // not be compared.
        state->hostRouting.millisecondCounter = &fakeClock;
        fakeNowMs = 100000;
        // Throws away whatever construction may have posted, so the tests find only their own
        // codes.
        state->takeEvents();
    }

    /** One block as the processor runs it; the host's buffer as the host gets it back. */
    juce::MidiBuffer block (juce::MidiBuffer fromHost, int numSamples, int rate = 44100)
    {
        // The buffer is both input and output. Since it came in by value, the caller's own buffer
        // is unchanged and can be sent through a second time.
        state->processHostMidi (fromHost, numSamples, rate);
        return fromHost;
    }

    void queueNoteAt (juce::uint32 ms, int note = 60)
    {
        // The clock stays at this time afterwards, so a block run next is processed at the moment
        // the last note was queued.
        fakeNowMs = ms;
        state->addHostNoteOn (1, note, 100);
    }

    // Held by pointer so that a derived fixture can destroy the controller and build another once
    // its devices are in place.
    std::unique_ptr<MidiCntrState> state;
};
}

//==================================================================================================
TEST_F (HostMidiRouterTest, QueuedEventsAreSpreadOverTheBlockByArrivalTime)
{
    // Each position is (stamp - oldest) * numSamples / (newest - oldest + 1), rounded and held
    // inside the block. In the second row that is 1 * 512 / 11 = 46.5, rounded to 47, and 10 * 512
    // / 11 = 465.5, just below the half and so 465. Equal stamps all land on 0.
    struct Row { std::vector<juce::uint32> stamps; int numSamples; std::vector<int> expected; };
    const std::vector<Row> rows = {
        { { 1000, 1005 }, 256, { 0, 213 } },          // 5 x 256 / 6 = 213.3
        { { 1000, 1001, 1010 }, 512, { 0, 47, 465 } },
        { { 7000, 7000, 7000 }, 128, { 0, 0, 0 } },
        { { 5000 }, 64, { 0 } },
        { { 2000, 2001, 2003 }, 10, { 0, 2, 8 } },     // 2.5 and 7.5: halves to the even neighbour
        { { 3000, 3100 }, 2, { 0, 1 } },               // 1.98 would round to 2: held at the last sample
    };

    for (const auto& row : rows)
    {
        // The clock may run backwards from one row to the next, as from 7000 to 5000. That does no
        // harm because the block before has emptied the queue, so no stamp of another row is left
        // to measure against.
        for (size_t i = 0; i < row.stamps.size(); ++i)
            queueNoteAt (row.stamps[i], 60 + (int) i);

        const auto out = block ({}, row.numSamples);
        EXPECT_EQ (positions (out), row.expected) << row.stamps.front();

        // Emptied by the hand-over.
        EXPECT_TRUE (block ({}, row.numSamples).isEmpty());
    }
}

TEST_F (HostMidiRouterTest, AZeroLengthBlockStillHandsEverythingOverAtItsStart)
{
    queueNoteAt (1000);
    queueNoteAt (1020, 61);
    // A block without samples has no last sample to hold a position to, so both events go to 0 and
    // neither waits for a later block.
    EXPECT_EQ (positions (block ({}, 0)), (std::vector<int> { 0, 0 }));
}

TEST_F (HostMidiRouterTest, WritersBuildTheMessagesAndRefuseWhatIsNoMidi)
{
    // Velocity and bend are limited to their range, so 300 becomes 127 and 20000 becomes 16383,
    // sent as 0x7F 0x7F. A channel, note, controller or program out of range makes the writer
    // refuse the message, shown by an empty expectation. Channels count from 1, so 16 gives the
    // status 0x8F. A bend goes low seven bits first: 8192 is 0x40 * 128 + 0, sent as 0x00 0x40.
    struct Row { std::function<void (MidiCntrState&)> write; Bytes expected; };
    const std::vector<Row> rows = {
        { [] (MidiCntrState& s) { s.addHostNoteOn (1, 60, 100); }, { 0x90, 60, 100 } },
        { [] (MidiCntrState& s) { s.addHostNoteOn (2, 60, 300); }, { 0x91, 60, 127 } },
        { [] (MidiCntrState& s) { s.addHostNoteOff (16, 60); }, { 0x8F, 60, 0 } },
        { [] (MidiCntrState& s) { s.addHostController (1, 7, 100); }, { 0xB0, 7, 100 } },
        { [] (MidiCntrState& s) { s.addHostPitchBend (1, 8192); }, { 0xE0, 0x00, 0x40 } },
        { [] (MidiCntrState& s) { s.addHostPitchBend (1, 20000); }, { 0xE0, 0x7F, 0x7F } },
        { [] (MidiCntrState& s) { s.addHostChannelPressure (1, 90); }, { 0xD0, 90 } },
        { [] (MidiCntrState& s) { s.addHostAftertouch (16, 60, 33); }, { 0xAF, 60, 33 } },
        { [] (MidiCntrState& s) { s.addHostProgramChange (3, 5); }, { 0xC2, 5 } },
        { [] (MidiCntrState& s) { s.addHostProgramChange (17, 5); }, {} },
        { [] (MidiCntrState& s) { s.addHostProgramChange (1, 128); }, {} },
        { [] (MidiCntrState& s) { s.addHostController (1, 128, 1); }, {} },
        { [] (MidiCntrState& s) { s.addHostNoteOn (1, 128, 100); }, {} },
        { [] (MidiCntrState& s) { s.addHostNoteOn (0, 60, 100); }, {} },
        { [] (MidiCntrState& s) { s.addHostNoteOff (17, 60); }, {} },
        { [] (MidiCntrState& s) { s.addHostPitchBend (-1, 0); }, {} },
        { [] (MidiCntrState& s) { s.addHostAftertouch (1, -1, 10); }, {} },
    };

    for (size_t i = 0; i < rows.size(); ++i)
    {
        rows[i].write (*state);
        const auto out = contents (block ({}, 512));

        // A refused message must leave no event behind, not even an empty one.
        if (rows[i].expected.empty())
        {
            EXPECT_TRUE (out.empty()) << "row " << i;
        }
        else
        {
            ASSERT_EQ (out.size(), 1u) << "row " << i;
            EXPECT_EQ (out[0].bytes, rows[i].expected) << "row " << i;
        }
    }
}

TEST_F (HostMidiRouterTest, WhatWaitedLongerThanHalfASecondIsDropped)
{
    // The age is counted back from the newest event: 10500 - 10000 is exactly the limit and keeps
    // both notes, one millisecond more loses the first.
    struct Row { juce::uint32 secondAt; std::vector<int> notesKept; };
    const Row rows[] = {
        { 10500, { 60, 61 } },   // exactly 500 ms: kept
        { 10501, { 61 } },
        { 10600, { 61 } },
    };

    for (const auto& row : rows)
    {
        queueNoteAt (10000, 60);
        queueNoteAt (row.secondAt, 61);

        std::vector<int> notes;

        for (const auto& s : contents (block ({}, 512)))
            notes.push_back (s.bytes[1]);

        EXPECT_EQ (notes, row.notesKept) << row.secondAt;
    }
}

TEST_F (HostMidiRouterTest, ThruFilterHoldsBackBankProgramAndNrpnParts)
{
    // Controllers 0 and 32 select the bank, 6 and 38 carry data entry, 98 and 99 name an NRPN. The
    // row on channel 5 shows that the filter does not depend on channel 1, and the note on with
    // velocity 0 passes because it ends a note.
    struct Row { juce::MidiMessage message; bool passes; };
    const std::vector<Row> rows = {
        { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), true },
        { juce::MidiMessage::noteOff (1, 60), true },
        { juce::MidiMessage (0x90, 60, 0), true },
        { juce::MidiMessage::controllerEvent (1, 0, 1), false },
        { juce::MidiMessage::controllerEvent (1, 6, 1), false },
        { juce::MidiMessage::controllerEvent (1, 32, 1), false },
        { juce::MidiMessage::controllerEvent (1, 38, 1), false },
        { juce::MidiMessage::controllerEvent (1, 98, 1), false },
        { juce::MidiMessage::controllerEvent (5, 99, 1), false },
        { juce::MidiMessage::controllerEvent (1, 1, 1), true },
        { juce::MidiMessage::controllerEvent (1, 7, 100), true },
        { juce::MidiMessage::controllerEvent (1, 64, 127), true },
        { juce::MidiMessage::programChange (1, 3), false },
        { juce::MidiMessage::pitchWheel (1, 100), true },
        { juce::MidiMessage::channelPressureChange (1, 3), true },
        { juce::MidiMessage::aftertouchChange (1, 60, 3), true },
        { juce::MidiMessage::createSysExMessage ("\x01\x29", 2), true },
        { juce::MidiMessage::midiClock(), true },
    };

    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ (MidiCntrState::thruFilter (rows[i].message), rows[i].passes) << "row " << i;
}

TEST_F (HostMidiRouterTest, HostMessagesArePostedForDisplay)
{
    // A code is the status shifted left by 20, plus the first data byte times 128, plus the
    // second. The status carries the channel as 1 to 15, with 16 shown as 0, so the note off on
    // channel 16 starts with 0x80. Note offs and program changes add their one number without the
    // factor 128, and a note on with velocity 0 is shown as a note off: 0x92, 61, 0 becomes 0x83
    // and 61.
    struct Row { juce::MidiMessage message; std::vector<juce::uint32> codes; };
    const std::vector<Row> rows = {
        { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), { (0x91u << 20) + 60 * 128 + 100 } },
        { juce::MidiMessage (0x92, 61, 0), { (0x83u << 20) + 61 } },
        { juce::MidiMessage::noteOff (16, 62), { (0x80u << 20) + 62 } },
        { juce::MidiMessage::controllerEvent (1, 1, 64), { (0xB1u << 20) + 1 * 128 + 64 } },
        { juce::MidiMessage::controllerEvent (1, 99, 2), { (0xB1u << 20) + 99 * 128 + 2 } },
        { juce::MidiMessage::pitchWheel (1, 0x40 * 128), { (0xE1u << 20) + 0x40 * 128 } },
        { juce::MidiMessage::programChange (4, 9), { (0xC4u << 20) + 9 } },
        { juce::MidiMessage::channelPressureChange (1, 90), {} },
        { juce::MidiMessage::aftertouchChange (1, 60, 3), {} },
        { juce::MidiMessage::createSysExMessage ("\x01\x29", 2), {} },
    };

    for (size_t i = 0; i < rows.size(); ++i)
    {
        juce::MidiBuffer fromHost;
        fromHost.addEvent (rows[i].message, 17);
        block (fromHost, 256);
        const juce::Array<juce::uint32> expected (rows[i].codes.data(), (int) rows[i].codes.size());
        EXPECT_EQ (state->takeEvents(), expected) << "row " << i;

        // The same message handed over on its own shows the same.
        state->postHostMidiEvent (rows[i].message);
        EXPECT_EQ (state->takeEvents(), expected) << "row " << i << ", posted on its own";
    }
}

TEST_F (HostMidiRouterTest, HostBytesWithAStatusWhereADataByteBelongsShowNothingButBendKeepsItsLowBits)
{
    // Notes, controllers and programs are dropped when a data byte has its top bit set. A bend's
    // low byte is masked instead: 0x85 & 0x7F = 5, so the value shown is 0x40 * 128 + 5 = 8197.
    struct Row { std::vector<juce::uint8> bytes; juce::Array<juce::uint32> codes; };
    const std::vector<Row> rows = {
        { { 0x90, 0x83, 100 }, {} },
        { { 0xB0, 0xF0, 1 }, {} },
        { { 0xC0, 0x85 }, {} },
        { { 0xE0, 0x85, 0x40 }, { (0xE1u << 20) + 0x40 * 128 + 5 } },
        { { 0x90, 60 }, { (0x81u << 20) + 60 } },   // no velocity: a note-off
    };

    for (size_t i = 0; i < rows.size(); ++i)
    {
        state->hostRouting.postHostMidiBytes (rows[i].bytes.data(), (int) rows[i].bytes.size());
        EXPECT_EQ (state->takeEvents(), rows[i].codes) << "row " << i;
    }
}

TEST_F (HostMidiRouterTest, HostMessagesComeBackOnlyWithMonitoring)
{
    juce::MidiBuffer fromHost;
    fromHost.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 37);
    fromHost.addEvent (juce::MidiMessage::controllerEvent (1, 32, 1), 40);

    // Monitoring starts switched off, so the host's own messages are taken out of the buffer and
    // do not come back.
    EXPECT_TRUE (block (fromHost, 256).isEmpty());

    state->hostRouting.thruHostMonitor = true;
    const auto echoed = contents (block (fromHost, 256));
    ASSERT_EQ (echoed.size(), 1u);   // the bank select is held back here too
    // The offset 37 is not kept. An echoed message is placed by its arrival time like a queued
    // one, and the only event in a block is also the oldest, so it lands on 0.
    EXPECT_EQ (echoed[0].position, 0);
    EXPECT_EQ (echoed[0].bytes, (Bytes { 0x90, 60, 100 }));
}

TEST_F (HostMidiRouterTest, MonitoredMessagesJoinTheQueueInArrivalOrder)
{
    state->hostRouting.thruHostMonitor = true;
    queueNoteAt (1000, 50);

    // The host's message gets its stamp when the block runs, so moving the clock here puts it 10
    // ms behind the queued note. Its own position of 300 lies beyond the 110 samples of the block
    // and plays no part.
    fakeNowMs = 1010;
    juce::MidiBuffer fromHost;
    fromHost.addEvent (juce::MidiMessage::noteOn (1, 70, (juce::uint8) 1), 300);

    const auto out = contents (block (fromHost, 110));
    ASSERT_EQ (out.size(), 2u);
    EXPECT_EQ (out[0].bytes[1], 50);
    EXPECT_EQ (out[0].position, 0);
    EXPECT_EQ (out[1].bytes[1], 70);
    EXPECT_EQ (out[1].position, 100);   // 10 x 110 / 11
}

//==================================================================================================
namespace
{
/** The controller with its synthesizer output open on a virtual device that records what it is
    asked to send and when each message is due. */
struct HostMidiRouterThruTest : HostMidiRouterTest
{
    HostMidiRouterThruTest()
    {
        // The base fixture has already built a controller without these devices. It must go first,
        // and the new one is made only after the device has been added, so that it finds the
        // output.
        state.reset();
        devices = VirtualMidiDevices::install();
        devices->addOutput ("Synth");
        state = std::make_unique<MidiCntrState>();
        state->hostRouting.millisecondCounter = &fakeClock;
        // Ports count from 1 here and 0 means closed, while the virtual device list counts from 0,
        // so this is the device that sent() reads.
        state->ports.midiOut->openPort (1);
        fakeNowMs = 100000;
    }

    ~HostMidiRouterThruTest() override
    {
        // The controller goes before the devices are uninstalled, because its open output still
        // refers to one of them.
        state.reset();
        VirtualMidiDevices::uninstall();
    }

    std::vector<SentMidi> sent() const { return devices->sentTo (0); }

    std::shared_ptr<VirtualMidiDevices> devices;
};

juce::MidiBuffer oneEvent (const juce::MidiMessage& message, int position)
{
    juce::MidiBuffer buffer;
    buffer.addEvent (message, position);
    return buffer;
}
}

TEST_F (HostMidiRouterThruTest, PassThroughLeavesAtOnceFromTheStartOrDelayedWithinTheBlock)
{
    ASSERT_TRUE (state->ports.midiOut->isOpen);

    // The due time is the delay for the sample rate plus the position in milliseconds: 10 + 100 /
    // 44.1 = 12.27 in the first row, 20 + 480 / 48 = 30 in the third. Position 0 skips the delay
    // altogether. A rate with no entry in the list counts as no delay, which leaves 48 / 48 = 1
    // ms.
    struct Row { int mode; juce::Array<int> delays; int rate; int position; double dueAfterNow; };
    const std::vector<Row> rows = {
        { 0, { 10, 20, 0, 0, 0, 0, 0 }, 44100, 100, 10.0 + 100.0 / 44.1 },
        { 0, { 10, 20, 0, 0, 0, 0, 0 }, 44100, 0, 0.0 },
        { 0, { 10, 20, 0, 0, 0, 0, 0 }, 48000, 480, 20.0 + 10.0 },
        { 100, { 10, 20, 0, 0, 0, 0, 0 }, 44100, 441, 10.0 },   // the delay switched off
        { 0, { 10 }, 48000, 48, 1.0 },                            // no entry for this rate
    };

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        state->setLatency (row.mode, row.delays);
        // Chooses which entry of the delays applies: 44100 takes the first and 48000 the second.
        // It must match the rate handed to the block, which turns positions into milliseconds.
        state->ports.setSampleRateIndex (row.rate);
        devices->clearSent (0);
        state->hostRouting.lastThruDueMs = 0.0;   // well after what the rows before sent

        // Due times are on the output's own clock, whatever stamps the host's queue.
        const double before = juce::Time::getMillisecondCounterHiRes();
        block (oneEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), row.position), 512, row.rate);
        // The router reads the clock somewhere between the two readings, so the earlier one gives
        // the lower bound and the later one the upper.
        const double after = juce::Time::getMillisecondCounterHiRes();

        const auto out = sent();
        ASSERT_EQ (out.size(), 1u) << "row " << i;
        EXPECT_EQ (out[0].bytes, (std::vector<juce::uint8> { 0x90, 60, 100 })) << "row " << i;
        // Written when due: never early, late only by the output thread's wake-up.
        EXPECT_GE (out[0].atMs, before + row.dueAfterNow - 1.0e-6) << "row " << i;
        EXPECT_LE (out[0].atMs, after + row.dueAfterNow + 500.0) << "row " << i;
    }
}

TEST_F (HostMidiRouterThruTest, OnlyWhatTheFilterPassesReachesTheSynthesizer)
{
    juce::MidiBuffer fromHost;
    fromHost.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 0);
    fromHost.addEvent (juce::MidiMessage::controllerEvent (1, 0, 1), 1);
    fromHost.addEvent (juce::MidiMessage::controllerEvent (1, 32, 2), 2);
    fromHost.addEvent (juce::MidiMessage::controllerEvent (1, 99, 3), 3);
    fromHost.addEvent (juce::MidiMessage::programChange (1, 4), 4);
    fromHost.addEvent (juce::MidiMessage::pitchWheel (1, 9000), 5);

    const auto echoed = block (fromHost, 256);
    EXPECT_TRUE (echoed.isEmpty());

    const auto out = sent();
    // Of the six messages only the volume and the bend pass. 9000 is 70 * 128 + 40, so the bend's
    // data bytes are 40 and 70.
    ASSERT_EQ (out.size(), 2u);
    EXPECT_EQ (out[0].bytes, (std::vector<juce::uint8> { 0xB0, 7, 100 }));
    EXPECT_EQ (out[1].bytes, (std::vector<juce::uint8> { 0xE0, 9000 & 0x7F, 9000 >> 7 }));
}

TEST_F (HostMidiRouterThruTest, WithPassThroughOffOrThePortClosedOnlyTheHostSideGoesOn)
{
    // The open port has to come first, since the second pass closes it for the rest of the test.
    for (const bool closePort : { false, true })
    {
        // One flag sets up both cases: first pass-through is off with the port open, then it is on
        // with the port closed. Each switch is thus shown to stop the output by itself.
        state->hostRouting.thruHostToOut = closePort;
        state->hostRouting.thruHostMonitor = true;

        if (closePort)
            state->ports.midiOut->openPort (0);

        devices->clearSent (0);
        state->takeEvents();

        const auto echoed = block (oneEvent (juce::MidiMessage::noteOn (2, 61, (juce::uint8) 90), 5), 256);

        EXPECT_TRUE (sent().empty()) << closePort;
        EXPECT_EQ (echoed.getNumEvents(), 1) << closePort;
        EXPECT_EQ (state->takeEvents().size(), 1) << closePort;
    }
}

TEST_F (HostMidiRouterThruTest, AMessageAtTheBlockStartNeverOvertakesTheBlockBefore)
{
    // The same delay for each sample rate, so the test does not depend on which entry is in force.
    state->setLatency (0, { 10, 10, 10, 10, 10, 10, 10 });

    const double before = juce::Time::getMillisecondCounterHiRes();
    block (oneEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 400), 512);
    // The note on is due 10 + 400 / 44.1 = 19.1 ms after its block. The note off at position 0
    // would normally leave at once, and as the two blocks run back to back it would arrive first,
    // so it has to be held until the last due time handed out.
    block (oneEvent (juce::MidiMessage::noteOff (1, 60), 0), 512);

    const auto out = sent();
    ASSERT_EQ (out.size(), 2u);
    EXPECT_EQ (out[0].bytes, (std::vector<juce::uint8> { 0x90, 60, 100 }));
    EXPECT_GE (out[0].atMs, before + 10 + 400 / 44.1);
    EXPECT_GE (out[1].atMs, out[0].atMs);   // not at once: that is before its note on

    // Once the earlier messages have gone, position 0 leaves at once again (the output thread
    // may wake a little late on a loaded machine).
    const double later = juce::Time::getMillisecondCounterHiRes();
    block (oneEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 0), 512);
    const double after = juce::Time::getMillisecondCounterHiRes();
    EXPECT_GE (sent().back().atMs, later);
    EXPECT_LE (sent().back().atMs, after + 250.0);
}

TEST_F (HostMidiRouterThruTest, MessagesThatAreNotWholeNeverReachTheSynthesizer)
{
    // A message passes only when it has its full length and each byte after the status is below
    // 0x80; a SysEx must also end in 0xF7.
    struct Row { const char* what; std::vector<juce::uint8> bytes; bool passes; };
    const std::vector<Row> rows = {
        { "a note on", { 0x90, 0x3C, 0x64 }, true },
        { "velocity 0xFF (a system reset on the wire)", { 0x90, 0x3C, 0xFF }, false },
        { "a note number of 0x80", { 0x90, 0x80, 0x10 }, false },
        { "a controller value of 0x90", { 0xB0, 7, 0x90 }, false },
        { "a pitch bend with a status byte inside", { 0xE0, 0x00, 0xF8 }, false },
        { "a note on one byte short", { 0x90, 0x3C }, false },
        { "a whole SysEx", { 0xF0, 0x01, 0x29, 0x0E, 0xF7 }, true },
        { "a SysEx without its end", { 0xF0, 0x01, 0x29, 0x0E }, false },
        { "a SysEx with a status byte inside", { 0xF0, 0x01, 0x90, 0x0E, 0xF7 }, false },
        { "a clock tick", { 0xF8 }, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        devices->clearSent (0);
        juce::MidiBuffer fromHost;
        fromHost.addEvent (row.bytes.data(), (int) row.bytes.size(), 3);
        // Makes sure that the buffer has accepted the broken bytes, so an empty output below is
        // the router's doing and not that of juce::MidiBuffer.
        ASSERT_EQ (fromHost.getNumEvents(), 1);
        block (fromHost, 64);

        const auto out = sent();
        EXPECT_EQ (out.size(), row.passes ? 1u : 0u);
    }
}

TEST_F (HostMidiRouterThruTest, PositionsOutsideTheBlockAreHeldToIt)
{
    // Mode 100 switches the delay off, which leaves the position as the only thing that moves the
    // due time.
    state->setLatency (100, { 0, 0, 0, 0, 0, 0, 0 });
    struct Row { int position; double latestAfterNowMs; };
    // In a block of 64 samples the positions run from 0 to 63. Taken as it stands, 158760000 would
    // be due an hour later at 44100 Hz; held to 63 it is due after 1.43 ms. A negative position
    // becomes 0 and leaves at once.
    const std::vector<Row> rows = { { 158760000, 63.0 / 44.1 }, { -5000, 0.0 }, { 63, 63.0 / 44.1 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.position);
        devices->clearSent (0);
        // Forgets the due time of the row before, which could otherwise hold this message back.
        state->hostRouting.lastThruDueMs = 0.0;
        const double before = juce::Time::getMillisecondCounterHiRes();
        block (oneEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), row.position), 64);
        const double after = juce::Time::getMillisecondCounterHiRes();

        const auto out = sent();
        ASSERT_EQ (out.size(), 1u);
        EXPECT_GE (out[0].atMs, before + row.latestAfterNowMs - 1.0e-6);
        EXPECT_LE (out[0].atMs, after + row.latestAfterNowMs + 250.0);
    }
}

// The buffer that hands a host message to the output held 512 bytes, so the first longer SysEx
// grew it on the audio thread. Up to the longest the output takes nothing is allocated; a
// longer one is dropped whole and counted, never cut.
TEST_F (HostMidiRouterThruTest, ALongSysExFromTheHostAllocatesNothingAndOneTooLongIsDroppedWhole)
{
    struct Row { int size; bool passes; };
    // The sizes lie on both sides of the limit: exactly the largest still passes, one byte more
    // does not.
    const std::vector<Row> rows = { { 600, true }, { 20000, true }, { TimedMessageLane::largestMessageBytes, true },
                                    { TimedMessageLane::largestMessageBytes + 1, false }, { 60000, false } };
    int tooLong = 0;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.size);
        // The filler is a valid data byte and the ends are proper, so only the length can decide
        // whether a dump passes.
        std::vector<juce::uint8> dump ((size_t) row.size, 0x11);
        dump.front() = 0xF0;
        dump.back() = 0xF7;
        juce::MidiBuffer fromHost;
        fromHost.addEvent (dump.data(), (int) dump.size(), 0);
        // Reserves well over the longest dump before counting begins, so that the host's buffer
        // has no need to grow during the block.
        fromHost.ensureSize (1 << 17);
        // Lets the output finish with the dump before, so that its record is not written after the
        // clearing below.
        ASSERT_TRUE (devices->waitForOutputs());
        devices->clearSent (0);

        long allocations = 0;

        {
            // The scope holds nothing but the call and the reading of the count, because the
            // checks and the copies made by sent() may allocate.
            const AllocationCounter counter;
            state->processHostMidi (fromHost, 512, 44100);
            allocations = counter.count();
        }

        if (AllocationCounter::seesEveryAllocation())
        {
            EXPECT_EQ (allocations, 0) << "allocated on the audio thread";
        }

        tooLong += row.passes ? 0 : 1;
        // The counter belongs to the controller, which lives through all the rows, so it adds up:
        // 0 for the first three, then 1, then 2.
        EXPECT_EQ (state->hostRouting.thruTooLong.load(), tooLong);

        const auto out = sent();
        ASSERT_EQ (out.size(), row.passes ? 1u : 0u);

        if (row.passes)
        {
            EXPECT_EQ (out[0].bytes, dump) << "the SysEx arrived cut";
        }
    }
}
