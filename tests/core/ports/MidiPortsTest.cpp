/*
 * Drives the MIDI input, keyboard and output ports against virtual devices and checks what each
 * one queues, forwards or drops. Bytes delivered to a device reach the port that has it open;
 * short messages are packed into a queue and SysEx is collected apart, and the test drains both.
 * The keyboard port also passes playing messages straight to its output, whose writes the devices
 * record. Port numbers start at 1, with 0 for closed, while device indexes start at 0, so port 2
 * is device 1. The devices must be installed before a port opens.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/controller/MidiCntrState.h"
#include "core/ports/MIDI_IN_Control.h"
#include "core/ports/MIDI_KBC_Control.h"
#include "core/ports/MIDI_OUT_Control.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/core/ports/VirtualMidiDevices.h"
#include "tests/support/synth/SynthRig.h"

namespace
{
using Bytes = std::vector<juce::uint8>;

// `data` is one number for both data bytes, first * 128 + second: note 60 at velocity 100 is 7780.
// Channels count from 1.
juce::uint32 packed (int kind, int channel, int data) { return MidiCode::packMidi (kind, channel, data); }

// JUCE delivers change messages later, on the message thread, and may merge several into one. The
// count is therefore read after pumping messages and tested for more than zero, not for an exact
// number.
class ChangeCounter : public juce::ChangeListener
{
public:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

/** Port objects on their own, on four inputs and two outputs. */
class MidiPortsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useTemporaryHome();
        devices = VirtualMidiDevices::install();

        for (int i = 1; i <= 4; ++i)
            devices->addInput ("In " + juce::String (i));

        devices->addOutput ("Out 1");
        devices->addOutput ("Out 2");
    }

    // The ports are locals of the test bodies, so they are gone before the devices are taken away
    // here.
    void TearDown() override { VirtualMidiDevices::uninstall(); }

    // Leaves out the times, so a whole sequence can be compared at once. `output` is a device
    // index, not a port number.
    std::vector<Bytes> sentBytes (int output) const
    {
        std::vector<Bytes> bytes;

        for (const auto& sent : devices->sentTo (output))
            bytes.push_back (sent.bytes);

        return bytes;
    }

    std::shared_ptr<VirtualMidiDevices> devices;
};

Bytes concat (const Bytes& a, const Bytes& b)
{
    Bytes all (a);
    all.insert (all.end(), b.begin(), b.end());
    return all;
}
}

TEST_F (MidiPortsTest, PortsOpenFromTheSettingsAndTheKeyboardNeverSharesTheSynthInput)
{
    // The file has to be written before MidiCntrState is constructed below, since its constructor
    // already opens the ports from it. Entries 1 and 3 name the same input on purpose.
    auto entries = SynthRig::defaultSettings();
    entries.set (1, "4");
    entries.set (2, "2");
    entries.set (3, "4");
    entries.set (44, "1");
    entries.set (46, "1");
    entries.set (47, "0");
    ControllerSettings::writeFile (entries);

    MidiCntrState state;

    EXPECT_TRUE (state.ports.midiIn->isOpen);
    EXPECT_EQ (1, devices->startedInputCount (3));
    EXPECT_FALSE (state.ports.kbcIn->isOpen);
    // Input 4 was opened once in all, so the keyboard did not open it and then give it back. Its
    // setting is put to "0", so the stored choice matches the closed port.
    EXPECT_EQ (1, devices->timesOpened (true, 3));   // only the synthesizer input opened it
    EXPECT_EQ (juce::String ("0"), state.controllerSettings.settings[3]);
    EXPECT_TRUE (state.ports.midiOut->isOpen);
    EXPECT_EQ (1, devices->openOutputCount (1));
    EXPECT_TRUE (state.ports.clockSend);
    EXPECT_TRUE (state.hostRouting.thruKbcToHost);
    EXPECT_FALSE (state.hostRouting.thruInToHost);
    EXPECT_TRUE (state.hostRouting.thruHostToOut);
    EXPECT_FALSE (state.hostRouting.thruHostMonitor);
}

TEST_F (MidiPortsTest, AnOutputThatIsNotChosenOrCannotOpenStaysClosedAndSendsNothing)
{
    // `false` selects the outputs and index 1 is port 2, so the last entry of the loop names an
    // output that exists but refuses to open.
    devices->setOpenFails (false, 1, true);

    // "-1" and "0" choose nothing, "abc" reads as 0, "3" is beyond the two outputs and "2" fails
    // on opening. Each must end in the same closed port that swallows every kind of send.
    for (const char* entry : { "-1", "0", "abc", "3", "2" })
    {
        SCOPED_TRACE (entry);
        MIDI_OUT_Control out;
        out.openPort (juce::String (entry).getIntValue());

        EXPECT_FALSE (out.isOpen);
        out.sendController (1, 7, 100);
        out.sendProgramChange (1, 5);
        out.sendSysEx ({ 0xF0, 0x01, 0x29, 0x0E, 0xF7 });
        out.forwardFromController (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    }

    EXPECT_TRUE (devices->sentTo (0).empty());
    EXPECT_TRUE (devices->sentTo (1).empty());
}

TEST_F (MidiPortsTest, OutputSendsWhatItIsGivenAndRefusesBadChannelsAndPrograms)
{
    MIDI_OUT_Control out;
    out.openPort (1);
    ASSERT_TRUE (out.isOpen);

    out.sendController (16, 32, 2);
    out.sendController (17, 32, 2);
    out.sendProgramChange (1, 127);
    out.sendProgramChange (1, 128);
    out.sendSysEx ({ 0xF0, 0x01, 0x29, 0x0E, 0xF7 });
    out.forwardFromController (juce::MidiMessage::controllerEvent (1, 7, 90));
    out.forwardFromController (juce::MidiMessage::controllerEvent (1, 99, 1));
    out.forwardFromController (juce::MidiMessage::controllerEvent (1, 38, 1));

    // Channel 17 and program 128 are out of range and leave nothing behind, not even a wrapped
    // value. Of the forwarded controllers 7 passes, while 99 and 38 are held back. 0xBF is channel
    // 16.
    const std::vector<Bytes> expected { { 0xBF, 32, 2 }, { 0xC0, 127 }, { 0xF0, 0x01, 0x29, 0x0E, 0xF7 }, { 0xB0, 7, 90 } };
    EXPECT_EQ (expected, sentBytes (0));
}

TEST_F (MidiPortsTest, DelayedSendsLeaveAtTheirTimeAndNotBefore)
{
    MIDI_OUT_Control out;
    out.openPort (2);

    juce::MidiBuffer buffer;
    // Sample 441 at 44100 Hz is 10 ms into the block. With the delay of 10 ms the note is due 20
    // ms after the call.
    buffer.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 441);
    const double before = juce::Time::getMillisecondCounterHiRes();
    out.sendDelayed (buffer, 10, 44100.0);
    const double after = juce::Time::getMillisecondCounterHiRes();

    // Written by the output's own thread when due: never early, late only by its wake-up
    // (generous here for a loaded machine).
    const auto sent = devices->sentTo (1);
    ASSERT_EQ (1u, sent.size());
    // The call takes its starting time somewhere between `before` and `after`, so the earliest
    // bound counts from the one and the latest from the other. The 0.001 ms allows for rounding.
    EXPECT_GE (sent[0].atMs, before + 20.0 - 0.001);
    EXPECT_LE (sent[0].atMs, after + 20.0 + 500.0);
}

TEST_F (MidiPortsTest, ReopeningClosesFirstAndZeroCloses)
{
    MIDI_IN_Control in;
    MIDI_OUT_Control out;

    in.openPort (2);
    out.openPort (1);
    in.openPort (2);
    out.openPort (1);

    EXPECT_TRUE (in.isOpen);
    EXPECT_TRUE (out.isOpen);
    // Opened twice but open once: the second call closed the first handle before it took a new
    // one.
    EXPECT_EQ (2, devices->timesOpened (true, 1));
    EXPECT_EQ (1, devices->openInputCount (1));
    EXPECT_EQ (2, devices->timesOpened (false, 0));
    EXPECT_EQ (1, devices->openOutputCount (0));

    in.openPort (0);
    out.openPort (0);

    EXPECT_FALSE (in.isOpen);
    EXPECT_FALSE (out.isOpen);
    EXPECT_EQ (0, devices->openInputCount (1));
    EXPECT_EQ (0, devices->openOutputCount (0));
    // With the port closed no one holds device 1, and deliver() reports that by returning false.
    EXPECT_FALSE (devices->deliver (1, { 0x90, 60, 100 }));
}

TEST_F (MidiPortsTest, ShortMessagesArePackedAndANoteOnOfVelocityZeroIsANoteOff)
{
    MIDI_IN_Control in;
    in.openPort (1);

    // A note off keeps the note alone and loses its velocity, so 0x8F, 61, 40 packs just 61. Pitch
    // bend arrives low byte first and is packed high byte first: 0x00, 0x40 becomes 0x40 * 128 =
    // 8192. Messages with one data byte carry it unshifted.
    const std::vector<std::pair<Bytes, juce::uint32>> cases {
        { { 0x90, 60, 0 }, packed (0x80, 1, 60) },
        { { 0x91, 60, 100 }, packed (0x90, 2, 60 * 128 + 100) },
        { { 0x8F, 61, 40 }, packed (0x80, 16, 61) },
        { { 0xB0, 7, 90 }, packed (0xB0, 1, 7 * 128 + 90) },
        { { 0xE0, 0x00, 0x40 }, packed (0xE0, 1, 0x40 * 128) },
        { { 0xA0, 60, 20 }, packed (0xA0, 1, 60 * 128 + 20) },
        { { 0xD0, 90 }, packed (0xD0, 1, 90) },
        { { 0xC0, 5 }, packed (0xC0, 1, 5) },
    };

    juce::Array<juce::uint32> expected;

    for (const auto& c : cases)
    {
        devices->deliver (0, c.first);
        expected.add (c.second);
    }

    EXPECT_EQ (expected, in.takeQueue());
    // Taking the queue empties it, so no message is handled twice.
    EXPECT_TRUE (in.takeQueue().isEmpty());
    EXPECT_TRUE (in.takeSysEx().isEmpty());
}

TEST_F (MidiPortsTest, KeyboardForwardsPlayingMessagesAtOnceAndQueuesThem)
{
    // Declared before the keyboard port, which holds a pointer to it, so that it is destroyed
    // after it.
    MIDI_OUT_Control out;
    out.openPort (1);
    MIDI_KBC_Control kbc (&out);
    kbc.openPort (2);

    devices->deliver (1, { 0xB0, 7, 100 });    // forwarded and queued
    devices->deliver (1, { 0xB0, 99, 3 });     // queued only
    devices->deliver (1, { 0xC0, 5 });        // dropped
    devices->deliver (1, { 0xD0, 50 });       // dropped
    devices->deliver (1, { 0x90, 64, 0 });     // forwarded, queued as note off
    devices->deliver (1, { 0xE1, 0x10, 0x50 }); // forwarded and queued
    devices->deliver (1, { 0xF0, 0x01, 0xF7 }); // dropped
    devices->deliver (1, { 0xF8 });            // dropped

    // Forwarding passes on the bytes as played: the note on of velocity 0 goes out unchanged,
    // while the queue below holds it as a note off.
    const std::vector<Bytes> forwarded { { 0xB0, 7, 100 }, { 0x90, 64, 0 }, { 0xE1, 0x10, 0x50 } };
    EXPECT_EQ (forwarded, sentBytes (0));

    // Controller 99 is here though it was not forwarded, so the queue takes more than the output
    // does. The bend is 0x50 * 128 + 0x10 = 10256.
    const juce::Array<juce::uint32> queued { packed (0xB0, 1, 7 * 128 + 100), packed (0xB0, 1, 99 * 128 + 3),
                                             packed (0x80, 1, 64), packed (0xE0, 2, 0x50 * 128 + 0x10) };
    EXPECT_EQ (queued, kbc.takeQueue());
}

TEST_F (MidiPortsTest, SysExInPiecesIsCollectedAroundShortMessagesAndAnnouncedWhenComplete)
{
    MIDI_IN_Control in;
    ChangeCounter changes;
    in.addChangeListener (&changes);
    in.openPort (1);

    const Bytes first { 0xF0, 0x01, 0x29, 0x0F, 0x03 };
    const Bytes second { 0x01, 0x0A, 0x00, 0xF7 };

    devices->deliver (0, first);
    // A wrong early announcement would arrive only through the message loop, so it gets 20 ms to
    // show up before the count is checked.
    pumpMessagesFor (20);
    EXPECT_EQ (0, changes.count);
    EXPECT_TRUE (in.takeSysEx().isEmpty());

    devices->deliver (0, { 0x90, 60, 100 });
    devices->deliver (0, { 0xF8 });           // a clock byte between the pieces is not part of it
    devices->deliver (0, second);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return changes.count > 0; }));

    const auto whole = concat (first, second);
    EXPECT_EQ (juce::Array<juce::uint8> (whole.data(), (int) whole.size()), in.takeSysEx());
    EXPECT_EQ ((juce::Array<juce::uint32> { packed (0x90, 1, 60 * 128 + 100) }), in.takeQueue());
    // `changes` was declared after `in` and is destroyed first, so the port would be left with a
    // dangling listener.
    in.removeChangeListener (&changes);
}

TEST_F (MidiPortsTest, CompleteSysExIsHandedOverIntactAndNothingIsLostOrAdded)
{
    MIDI_IN_Control in;
    in.openPort (1);

    const Bytes a { 0xF0, 0x01, 0x29, 0x0E, 0xF7 };
    const Bytes b { 0xF0, 0x01, 0x29, 0x06, 0xF7 };

    devices->deliver (0, a);
    devices->deliver (0, { 0xF8 });                  // after a complete message: dropped
    devices->deliver (0, { 0x01, 0x02, 0xF7 });      // continuation without a start: dropped
    devices->deliver (0, { 0xF0, 0x01, 0x29 });      // never completed...
    devices->deliver (0, b);                          // ...and replaced by the next start

    // Each call hands over one message, oldest first, and an empty array once none is left. The
    // two differ in their fourth byte, so a swap would show.
    EXPECT_EQ (juce::Array<juce::uint8> (a.data(), (int) a.size()), in.takeSysEx());
    EXPECT_EQ (juce::Array<juce::uint8> (b.data(), (int) b.size()), in.takeSysEx());
    EXPECT_TRUE (in.takeSysEx().isEmpty());
    EXPECT_TRUE (in.takeQueue().isEmpty());
}

TEST_F (MidiPortsTest, ASysExLongerThanAnyDumpIsDroppedAndTheNextOneArrivesWhole)
{
    MIDI_IN_Control in;
    in.openPort (1);
    const Bytes piece (4096, 0x11);

    // An unterminated message of a megabyte in pieces, then its end: nothing of it is kept.
    devices->deliver (0, { 0xF0, 0x01, 0x29, 0x03 });

    // 256 * 4096 is 1048576 bytes, none of them an end byte, so the message stays open throughout.
    for (int i = 0; i < 256; ++i)
        devices->deliver (0, piece);

    // Looks into the collector while the message is still open: it must not grow with what the
    // sender keeps sending.
    EXPECT_LE (in.sysEx.size(), MIDI_IN_Control::longestSysEx);
    // The late end byte must not turn the tail of the dropped message into one of its own.
    devices->deliver (0, { 0x11, 0xF7 });
    EXPECT_TRUE (in.takeSysEx().isEmpty());

    // One message longer than the limit at once: dropped too.
    Bytes tooLong (MIDI_IN_Control::longestSysEx + 1, 0x22);
    tooLong.front() = 0xF0;
    tooLong.back() = 0xF7;
    devices->deliver (0, tooLong);
    EXPECT_TRUE (in.takeSysEx().isEmpty());

    // The collector starts afresh: a dump just under the limit and a short one arrive whole.
    Bytes longest (MIDI_IN_Control::longestSysEx, 0x33);
    longest.front() = 0xF0;
    longest.back() = 0xF7;
    // This message is exactly longestSysEx bytes, so the limit itself is allowed. Split after 1000
    // bytes, it shows that the pieces are counted together.
    devices->deliver (0, Bytes (longest.begin(), longest.begin() + 1000));
    devices->deliver (0, Bytes (longest.begin() + 1000, longest.end()));
    const Bytes dump { 0xF0, 0x01, 0x29, 0x0E, 0xF7 };
    devices->deliver (0, dump);

    EXPECT_EQ (juce::Array<juce::uint8> (longest.data(), (int) longest.size()), in.takeSysEx());
    EXPECT_EQ (juce::Array<juce::uint8> (dump.data(), (int) dump.size()), in.takeSysEx());
}

TEST_F (MidiPortsTest, ThousandsOfMessagesFromOtherThreadsLoseNone)
{
    MIDI_OUT_Control out;
    out.openPort (1);
    MIDI_IN_Control in;
    in.openPort (1);
    MIDI_KBC_Control kbc (&out);
    kbc.openPort (2);

    constexpr int perThread = 20000;
    std::atomic<bool> done { false };

    std::thread synthSide ([&] {
        for (int i = 0; i < perThread; ++i)
        {
            // The bytes encode i, so a lost or swapped message shows up at its index: 250 gives
            // controller 10, value 2. Staying below 120 avoids the channel mode messages.
            devices->deliver (0, { 0xB0, (juce::uint8) (i % 120), (juce::uint8) ((i / 120) % 128) });

            if (i % 1000 == 0)
                devices->deliver (0, { 0xF0, 0x01, 0x29, 0x0E, 0xF7 });
        }
    });

    std::thread keyboardSide ([&] {
        // The velocity runs from 1 to 127 and is never 0, which would be queued as a note off and
        // break the comparison below.
        for (int i = 0; i < perThread; ++i)
            devices->deliver (1, { 0x90, (juce::uint8) (i % 128), (juce::uint8) (1 + i % 127) });
    });

    juce::Array<juce::uint32> fromSynth, fromKeyboard;
    int sysExCount = 0;

    const auto takeAll = [&] {
        fromSynth.addArray (in.takeQueue());
        fromKeyboard.addArray (kbc.takeQueue());

        // SysEx comes one message per call, unlike the queues, so it is taken until an empty one
        // comes back.
        while (! in.takeSysEx().isEmpty())
            ++sysExCount;
    };

    std::thread reopener ([&] {
        // Reopening the output while the keyboard forwards must neither crash nor cut messages.
        while (! done)
        {
            out.openPort (1);
            std::this_thread::yield();
        }
    });

    std::atomic<int> finished { 0 };
    // A thread of its own does the joining, which leaves this one free to drain the queues while
    // both senders still run.
    std::thread waiter ([&] { synthSide.join(); keyboardSide.join(); finished = 1; });

    // The message thread takes while the MIDI threads append.
    while (finished == 0)
        takeAll();

    waiter.join();
    // Set only after the senders have ended, so the output is being reopened for as long as the
    // keyboard forwards.
    done = true;
    reopener.join();
    // Messages may have been appended after the last pass of the loop, before `finished` was seen,
    // so one more take is needed for the full count.
    takeAll();

    ASSERT_EQ (perThread, fromSynth.size());
    ASSERT_EQ (perThread, fromKeyboard.size());
    // One SysEx goes with every thousandth message, 20 in all, in among the controllers.
    EXPECT_EQ (perThread / 1000, sysExCount);

    for (int i = 0; i < perThread; ++i)
    {
        // Compares by index, so the order of arrival counts as well as the number. Message 250
        // must be 10 * 128 + 2 = 1282.
        ASSERT_EQ (packed (0xB0, 1, (i % 120) * 128 + (i / 120) % 128), fromSynth[i]) << i;
        ASSERT_EQ (packed (0x90, 1, (i % 128) * 128 + 1 + i % 127), fromKeyboard[i]) << i;
    }

    // How many notes went out is left open, as the output is closed for moments while it reopens.
    // Whatever did go out has to be a whole three-byte message.
    for (const auto& sent : devices->sentTo (0))
        ASSERT_EQ (3u, sent.bytes.size());
}
