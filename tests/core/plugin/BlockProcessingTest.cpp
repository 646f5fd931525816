/*
 * Runs the processor one block at a time with a scripted host and checks what each block leaves
 * behind: the rate, length and transport it keeps, the MIDI it hands back and the clock bytes that
 * reach the synthesizer. The first fixture leaves the synthesizer port closed and reads the
 * processor's members directly; the second opens the port on a virtual device that records each
 * message with its time. Both prepare the processor before the first block. The clock is made from
 * the position kept by the block before, so a change in the transport reaches the wire one block
 * late.
 */
#include <gtest/gtest.h>

#include "core/plugin/QuorixAudioProcessor.h"
#include "core/ports/MIDI_OUT_Control.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/core/ports/VirtualMidiDevices.h"

namespace
{
/** A host transport the test sets before each block. */
struct ScriptedPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        // An empty result is how a play head says it has no position, which is a different case
        // from having no play head attached at all.
        if (! answers)
            return {};

        return info;
    }

    bool answers = true;
    PositionInfo info;
};

struct BlockFixture : ::testing::Test
{
    BlockFixture()
    {
        // Set before the processor is constructed, so that its constructor already runs under the
        // temporary home.
        useTemporaryHome();
        processor = std::make_unique<QuorixAudioProcessor>();
        processor->setRateAndBufferSizeDetails (44100.0, 512);
        processor->prepareToPlay (44100.0, 512);
    }

    // The audio and MIDI buffers are local and thrown away, so a test using this can only look at
    // state kept in the processor. Tests that need the returned MIDI call processBlock themselves.
    void runBlock (int numSamples = 512)
    {
        juce::AudioBuffer<float> audio (2, numSamples);
        // JUCE leaves a newly sized buffer's samples undefined, so they are cleared before use.
        audio.clear();
        juce::MidiBuffer midi;
        processor->processBlock (audio, midi);
    }

    std::unique_ptr<QuorixAudioProcessor> processor;
};
}

TEST_F (BlockFixture, SampleRatesSelectTheirIndexByWholeHertz)
{
    struct Row { double rate; int index; double whole; };
    // The fraction is dropped before the rate is looked up: 44100.7 becomes 44100 and gets index
    // 0, 48000.9 becomes 48000 and gets index 1. A rate without an index of its own, such as
    // 32000, falls back to index 0 but is still stored as itself. 1.0e12 does not fit a 32-bit int
    // and is stored as 0.
    const Row rows[] = {
        { 44100.0, 0, 44100.0 }, { 48000.0, 1, 48000.0 }, { 88200.0, 2, 88200.0 }, { 96000.0, 3, 96000.0 },
        { 176400.0, 4, 176400.0 }, { 192000.0, 5, 192000.0 }, { 44100.7, 0, 44100.0 }, { 48000.9, 1, 48000.0 },
        { 32000.0, 0, 32000.0 }, { 22050.0, 0, 22050.0 }, { 1.0e12, 0, 0.0 },
    };

    for (const auto& row : rows)
    {
        processor->prepareToPlay (row.rate, 256);
        EXPECT_EQ (processor->state.ports.rateIndex.load(), row.index) << row.rate;
        EXPECT_EQ (processor->state.ports.sampleRate.load(), row.whole) << row.rate;
        EXPECT_EQ (processor->state.ports.blockSize.load(), 256) << row.rate;
    }
}

TEST_F (BlockFixture, EachBlockTakesTheProcessorsRateAndLength)
{
    processor->prepareToPlay (44100.0, 512);
    // No prepareToPlay follows this change, so the new rate can only be picked up by the block
    // itself. 96000.4 is stored as 96000 with index 3, and the length comes from the 300 samples
    // handed in, not from the 512 announced here.
    processor->setRateAndBufferSizeDetails (96000.4, 512);
    runBlock (300);

    EXPECT_EQ (processor->state.ports.sampleRate.load(), 96000.0);
    EXPECT_EQ (processor->state.ports.rateIndex.load(), 3);
    EXPECT_EQ (processor->state.ports.blockSize.load(), 300);
}

TEST_F (BlockFixture, AudioPassesThroughUntouched)
{
    juce::AudioBuffer<float> audio (2, 64);

    // The channels carry different, signed ramps: channel 0 starts at -0.32 and channel 1 ends at
    // 0.62. Swapped, silenced or scaled channels would therefore show, and the comparison below is
    // exact, without a tolerance.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            audio.setSample (ch, i, (float) (ch + 1) * 0.01f * (float) (i - 32));

    const juce::AudioBuffer<float> before (audio);
    juce::MidiBuffer midi;
    processor->processBlock (audio, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (audio.getSample (ch, i), before.getSample (ch, i)) << ch << " " << i;
}

TEST_F (BlockFixture, TheHostGetsTheMidiQueuedForIt)
{
    processor->state.addHostNoteOn (1, 64, 100);

    juce::AudioBuffer<float> audio (2, 128);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 90), 12);
    processor->processBlock (audio, midi);

    // The MIDI buffer is both input and output. The incoming note 40 at sample 12 is gone, and
    // only the queued note 64 is left, placed at the start of the block.
    ASSERT_EQ (midi.getNumEvents(), 1);
    const auto event = *midi.begin();
    EXPECT_EQ (event.samplePosition, 0);
    EXPECT_EQ (event.getMessage().getNoteNumber(), 64);
}

TEST_F (BlockFixture, PreparingAndReleasingDropWhatWasQueuedForTheHost)
{
    // Both ways of dropping the queue are tried on the same processor, each with a note queued
    // just before, so the second pass does not rely on the first one having emptied it.
    for (const bool release : { false, true })
    {
        processor->state.addHostNoteOn (1, 64, 100);

        if (release)
            processor->releaseResources();
        else
            processor->prepareToPlay (44100.0, 512);

        juce::AudioBuffer<float> audio (2, 128);
        juce::MidiBuffer midi;
        processor->processBlock (audio, midi);
        EXPECT_TRUE (midi.isEmpty()) << release;
    }
}

TEST_F (BlockFixture, PreparingAndReleasingTakeTheClockSwitch)
{
    for (const bool on : { true, false, true })
    {
        processor->state.ports.clockSend = on;
        processor->prepareToPlay (48000.0, 256);
        EXPECT_EQ (processor->clockGen.enabled, on);

        // The switch is flipped between the two calls, so releaseResources has to read it again:
        // with on = true the generator is enabled after preparing and disabled after releasing.
        processor->state.ports.clockSend = ! on;
        processor->releaseResources();
        EXPECT_EQ (processor->clockGen.enabled, ! on);
    }
}

TEST_F (BlockFixture, ThePlayHeadIsKeptForTheNextBlock)
{
    ScriptedPlayHead head;
    head.info.setIsPlaying (true);
    head.info.setBpm (140.0);
    head.info.setPpqPosition (8.5);
    head.info.setIsLooping (true);
    head.info.setLoopPoints (juce::AudioPlayHead::LoopPoints { 4.0, 12.0 });
    head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 3, 4 });
    processor->setPlayHead (&head);

    runBlock();
    // This is a reference to the processor's own member, so it shows the position kept by the
    // latest block, not a copy from this one.
    const auto& kept = processor->lastPosition;
    EXPECT_TRUE (kept.isPlaying);
    EXPECT_FALSE (kept.isRecording);
    EXPECT_EQ (kept.bpm, 140.0);
    EXPECT_EQ (kept.ppqPosition, 8.5);
    EXPECT_TRUE (kept.isLooping);
    EXPECT_EQ (kept.ppqLoopStart, 4.0);
    EXPECT_EQ (kept.ppqLoopEnd, 12.0);
    EXPECT_EQ (kept.timeSigNumerator, 3);

    // A host that gives no tempo is taken at 120.
    head.info = {};
    head.info.setIsRecording (true);
    runBlock();
    EXPECT_TRUE (processor->lastPosition.isRecording);
    EXPECT_EQ (processor->lastPosition.bpm, 120.0);
}

TEST_F (BlockFixture, WithoutAnAnsweringPlayHeadTheNextBlockSeesAStoppedTransportAt120)
{
    ScriptedPlayHead head;
    head.info.setIsPlaying (true);
    head.info.setBpm (90.0);
    head.info.setPpqPosition (3.0);
    processor->setPlayHead (&head);
    runBlock();
    ASSERT_TRUE (processor->lastPosition.isPlaying);

    // The first pass keeps the play head attached but silent, the second detaches it. Both must
    // give the same defaults and not hold on to the 90 bpm and position 3.0 of the block before.
    for (const bool detach : { false, true })
    {
        head.answers = false;

        if (detach)
            processor->setPlayHead (nullptr);

        runBlock();
        const auto& kept = processor->lastPosition;
        EXPECT_FALSE (kept.isPlaying) << detach;
        EXPECT_EQ (kept.bpm, 120.0) << detach;
        EXPECT_EQ (kept.ppqPosition, 0.0) << detach;
        EXPECT_EQ (kept.timeSigNumerator, 4) << detach;
        EXPECT_EQ (kept.timeSigDenominator, 4) << detach;

        // Puts the moving transport back and runs a block on it, so the next pass again starts
        // from a playing state and cannot pass on defaults left over from this one.
        processor->setPlayHead (&head);
        head.answers = true;
        runBlock();
    }
}

TEST_F (BlockFixture, WithTheSynthesizerPortClosedNoClockIsMade)
{
    ASSERT_FALSE (processor->state.ports.midiOut->isOpen);
    processor->state.ports.clockSend = true;

    ScriptedPlayHead head;
    head.info.setIsPlaying (true);
    head.info.setBpm (120.0);
    head.info.setPpqPosition (1.0);
    processor->setPlayHead (&head);

    // One block would prove little, since it would run on the stopped position kept since
    // construction. From the second block on, the playing transport is the one a clock would be
    // made from.
    for (int b = 0; b < 4; ++b)
        runBlock();

    EXPECT_TRUE (processor->clockBuffer.isEmpty());
    EXPECT_FALSE (processor->clockGen.wasPlaying);
    // The position 1.0 was never taken over, so a closed port stops the generation itself. With
    // the port open and only the clock switched off, lastPpq does follow the transport.
    EXPECT_EQ (processor->clockGen.lastPpq, -999.0);
}

//==================================================================================================
namespace
{
/** The processor with its synthesizer output open on a recording virtual device. */
struct ClockOutFixture : ::testing::Test
{
    ClockOutFixture()
    {
        useTemporaryHome();
        // The virtual device has to be in place before port 1 is opened on it. Ports count from 1
        // here, while the recorded output is asked for as device 0.
        devices = VirtualMidiDevices::install();
        devices->addOutput ("Synth");
        processor = std::make_unique<QuorixAudioProcessor>();
        processor->state.ports.midiOut->openPort (1);
        processor->setRateAndBufferSizeDetails (44100.0, 512);
        processor->prepareToPlay (44100.0, 512);
        processor->setPlayHead (&head);
        head.info.setBpm (120.0);
    }

    // Members are destroyed in reverse order, so the play head would go before the processor that
    // points to it. Detaching it and destroying the processor here avoids that, and also closes
    // the processor's use of the port before the virtual devices are uninstalled.
    ~ClockOutFixture() override
    {
        processor->setPlayHead (nullptr);
        processor.reset();
        VirtualMidiDevices::uninstall();
    }

    /** Runs one block; what reached the synthesizer during it. */
    std::vector<SentMidi> runBlock (bool playing, double ppq)
    {
        head.info.setIsPlaying (playing);
        head.info.setPpqPosition (ppq);
        // Forgets what earlier blocks sent, so the returned list belongs to this block alone.
        devices->clearSent (0);
        // Together with the time taken after the block, this brackets the moment the messages were
        // made, which gives the tests a lower and an upper bound for when each is due.
        before = juce::Time::getMillisecondCounterHiRes();
        juce::AudioBuffer<float> audio (2, 512);
        juce::MidiBuffer midi;
        processor->processBlock (audio, midi);
        after = juce::Time::getMillisecondCounterHiRes();
        return devices->sentTo (0);
    }

    // Drops the times, so that a test can compare whole messages and their order.
    static std::vector<std::vector<juce::uint8>> bytesOf (const std::vector<SentMidi>& sent)
    {
        std::vector<std::vector<juce::uint8>> all;

        for (const auto& s : sent)
            all.push_back (s.bytes);

        return all;
    }

    std::shared_ptr<VirtualMidiDevices> devices;
    std::unique_ptr<QuorixAudioProcessor> processor;
    ScriptedPlayHead head;
    double before = 0.0, after = 0.0;
};

using MessageList = std::vector<std::vector<juce::uint8>>;
}

TEST_F (ClockOutFixture, ClockFollowsThePositionOfTheBlockBeforeDelayedByTheLatency)
{
    processor->state.ports.clockSend = true;
    processor->state.setLatency (0, { 7, 0, 0, 0, 0, 0, 0 });

    // The first block runs on the position kept since construction: a stopped transport.
    const auto first = runBlock (true, 0.0);
    // Stop, then song position 0, although the host already reports playing: that position is only
    // kept for the next block.
    EXPECT_EQ (bytesOf (first), (MessageList { { 0xFC }, { 0xF2, 0, 0 } }));

    // 512 samples at 44100 Hz and 120 bpm (two quarter notes a second) are 512 * 2 / 44100 = 512 /
    // 22050 quarter notes, the position one block further on.
    const auto second = runBlock (true, 512 / 22050.0);
    EXPECT_EQ (bytesOf (second), (MessageList { { 0xFB }, { 0xF8 } }));

    // Written when due: never before the delay, and late only by the output thread's wake-up.
    for (const auto& s : second)
    {
        EXPECT_GE (s.atMs, before + 7.0);
        // The upper bound allows the delay, the block's own length of 512 / 44.1 = 11.6 ms and
        // half a second for a slow wake-up.
        EXPECT_LE (s.atMs, after + 7.0 + 512 / 44.1 + 500.0);
    }

    EXPECT_TRUE (processor->clockBuffer.isEmpty());
}

TEST_F (ClockOutFixture, LatencyModeOfAHundredSendsTheClockWithoutDelay)
{
    processor->state.ports.clockSend = true;
    // With 500 ms in every entry, a delay that was still applied would break the 250 ms limit
    // below, whichever entry was used.
    processor->state.setLatency (100, { 500, 500, 500, 500, 500, 500, 500 });

    const auto first = runBlock (false, 0.0);
    ASSERT_EQ (first.size(), 2u);

    // Not held back by the delay of 500 ms (the wire thread may wake a little late).
    for (const auto& s : first)
        EXPECT_LE (s.atMs, after + 250.0);
}

TEST_F (ClockOutFixture, WithTheClockSwitchedOffTheMessagesAreDropped)
{
    processor->state.ports.clockSend = false;

    EXPECT_TRUE (runBlock (true, 0.0).empty());
    EXPECT_TRUE (processor->clockBuffer.isEmpty());
    EXPECT_FALSE (processor->clockGen.enabled);   // taken from the switch when messages were made

    // Generation still follows the transport, so switching on later starts cleanly.
    EXPECT_EQ (processor->clockGen.lastPpq, 0.0);
    EXPECT_TRUE (runBlock (true, 512 / 22050.0).empty());
    EXPECT_TRUE (processor->clockGen.wasPlaying);
}

TEST_F (ClockOutFixture, OnScreenKeyboardNotesReachTheSynthesizerAtOnceAndTheHostInTheNextBlock)
{
    processor->state.ports.clockSend = false;
    runBlock (false, 0.0);

    processor->state.playNoteOn (3, 60, 100);
    // No block has run since the note was played, so it went straight to the port. Channel 3 gives
    // the status byte 0x92, as channels count from 0 on the wire.
    EXPECT_EQ (bytesOf (devices->sentTo (0)), (MessageList { { 0x92, 60, 100 } }));

    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    processor->processBlock (audio, midi);
    ASSERT_EQ (midi.getNumEvents(), 1);
    const auto heard = (*midi.begin()).getMessage();
    EXPECT_TRUE (heard.isNoteOn());
    EXPECT_EQ (heard.getChannel(), 3);
    EXPECT_EQ (heard.getNoteNumber(), 60);
    EXPECT_EQ (heard.getVelocity(), 100);

    // A second block must hand back nothing, which shows that the first one emptied the queue.
    midi.clear();
    processor->processBlock (audio, midi);
    EXPECT_TRUE (midi.isEmpty());
}
