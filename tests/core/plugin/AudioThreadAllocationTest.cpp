// The audio thread must never touch the heap: a host's audio callback that waits for the
// allocator can miss its deadline and click.

#include <gtest/gtest.h>

#include "core/plugin/QuorixAudioProcessor.h"
#include "core/ports/MIDI_OUT_Control.h"
#include "tests/support/common/AllocationCounter.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/core/ports/SilentMidiOutputs.h"

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace
{
struct MovingPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }

    PositionInfo info;
};

struct IdleListener : MidiCntrStateListener
{
    void midiCntrStateChanged (MidiCntrState*) override { ++calls; }
    int calls = 0;
};

struct AllocationFixture : ::testing::Test
{
    static constexpr int blockSize = 512;
    static constexpr double rate = 44100.0;

    void SetUp() override
    {
        if (! AllocationCounter::seesEveryAllocation())
            GTEST_SKIP() << "this build cannot watch malloc";

        useTemporaryHome();
        output = SilentMidiOutputs::install();
        processor = std::make_unique<QuorixAudioProcessor>();
        processor->state.ports.midiOut->openPort (1);
        processor->state.setLatency (0, { 3, 3, 3, 3, 3, 3, 3 });
        processor->setRateAndBufferSizeDetails (rate, blockSize);
        processor->prepareToPlay (rate, blockSize);
        processor->state.ports.clockSend = true;
        processor->state.hostRouting.thruHostMonitor = true;

        head.info.setIsPlaying (true);
        head.info.setBpm (120.0);
        processor->setPlayHead (&head);

        // As the framework's VST adapter reserves its buffer for the host's events.
        hostMidi.ensureSize (16384);
    }

    void TearDown() override
    {
        if (processor != nullptr)
            processor->setPlayHead (nullptr);

        processor.reset();
        SilentMidiOutputs::uninstall();
    }

    /** What a busy host hands in: notes, controllers (passed and held back), bends, a SysEx. */
    void fillFromHost (int blockNumber)
    {
        hostMidi.clear();

        for (int i = 0; i < 16; ++i)
        {
            const int note = 36 + (blockNumber + i) % 48;
            hostMidi.addEvent (juce::MidiMessage::noteOn (1 + i % 16, note, (juce::uint8) 100), i * 30);
            hostMidi.addEvent (juce::MidiMessage::noteOff (1 + i % 16, note), i * 30 + 10);
            hostMidi.addEvent (juce::MidiMessage::controllerEvent (1, i % 2 == 0 ? 7 : 32, i), i * 30 + 11);
            hostMidi.addEvent (juce::MidiMessage::pitchWheel (2, 8192 + i * 100), i * 30 + 12);
        }

        const juce::uint8 sysEx[] = { 0xF0, 0x01, 0x29, 0x06, 0xF7 };
        hostMidi.addEvent (sysEx, (int) sizeof (sysEx), 200);
    }

    /** What the message thread queues for the host between two blocks (the on-screen keyboard). */
    void queueForHost (int blockNumber)
    {
        auto& state = processor->state;
        state.addHostNoteOn (1, 60 + blockNumber % 12, 100);
        state.addHostNoteOff (1, 60 + blockNumber % 12);
        state.addHostPitchBend (1, 4000 + blockNumber);
        state.addHostController (1, 1, blockNumber % 128);
    }

    /** Runs one block; the allocations the block itself made on this thread. */
    long countedBlock (int blockNumber)
    {
        fillFromHost (blockNumber);
        queueForHost (blockNumber);
        head.info.setPpqPosition (blockNumber * blockSize * 2.0 / rate);

        const AllocationCounter counter;
        processor->processBlock (audio, hostMidi);
        return counter.count();
    }

    std::shared_ptr<SilentMidiOutputs> output;
    std::unique_ptr<QuorixAudioProcessor> processor;
    MovingPlayHead head;
    juce::AudioBuffer<float> audio { 2, blockSize };
    juce::MidiBuffer hostMidi;
};
}

TEST (AllocationCounterCheck, SeesAllocationsOnItsOwnThreadOnly)
{
    if (! AllocationCounter::seesOperatorNew())
        GTEST_SKIP() << "this build cannot watch operator new";

    std::atomic<bool> go { false };
    std::thread other ([&go]
    {
        while (! go)
            std::this_thread::yield();

        auto elsewhere = std::make_unique<std::vector<int>> (100);
        (void) elsewhere;
    });

    const AllocationCounter counter;
    go = true;
    other.join();
    EXPECT_EQ (counter.count(), 0);

    // Kept out of the optimiser's sight: a new and delete it can see through may be dropped.
    static int* volatile single = nullptr;
    static char* volatile several = nullptr;
    single = new int (5);
    several = new char[10];
    delete single;
    delete[] several;
    EXPECT_EQ (counter.count(), 2);

    // The framework's containers allocate through malloc itself.
    if (AllocationCounter::seesEveryAllocation())
    {
        juce::Array<int> grown;
        grown.add (1);
        EXPECT_EQ (counter.count(), 3);
    }
}

TEST_F (AllocationFixture, BlocksAllocateNothingAfterTheFirst)
{
    countedBlock (0);

    for (int b = 1; b < 60; ++b)
        ASSERT_EQ (countedBlock (b), 0) << "block " << b;

    // The synthesizer got clock and the host's notes, the host heard the queued and monitored
    // MIDI, and the display events were posted.
    ASSERT_TRUE (processor->state.ports.midiOut->isOpen);
    ASSERT_TRUE (processor->state.ports.midiOut->waitUntilWritten (20000));
    EXPECT_GT (output->sentWithStatus (0xF8), 0);
    EXPECT_GT (output->sentWithStatus (0x90), 0);
    EXPECT_GT (output->sentWithStatus (0xF0), 0);
    EXPECT_FALSE (hostMidi.isEmpty());
    EXPECT_FALSE (processor->state.events.isEmpty());
}

TEST_F (AllocationFixture, AnEditorThatHasNotYetDrainedItsEventsCostsNothing)
{
    // Without a listener the event queue keeps only its newest codes; once an editor listens it
    // may grow until drained, and that growth must come out of the storage reserved for it.
    for (int b = 0; b < 20; ++b)
        countedBlock (b);

    IdleListener listener;
    processor->state.addListener (&listener);

    for (int b = 20; b < 120; ++b)
        ASSERT_EQ (countedBlock (b), 0) << "block " << b;

    EXPECT_GT (listener.calls, 0);
    processor->state.removeListener (&listener);
}

//==================================================================================================
namespace
{
/** Runs `work` on a thread of its own, as a host's audio thread (never the message thread), and
    returns the allocations it made there. */
long allocationsOnAnotherThread (const std::function<void()>& work)
{
    long counted = -1;

    std::thread audio ([&]
    {
        const AllocationCounter counter;
        work();
        counted = counter.count();
    });

    audio.join();
    return counted;
}

/** What a host's automation does on its audio thread: the parameter's value changes, the way
    the framework's VST adapter passes the host's setParameter on. */
void automate (QuorixAudioProcessor& processor, int round)
{
    for (const int index : { 0, 2, 5, 20, 44, 117, 130, 184 })
        processor.getParameters()[index]->setValueNotifyingHost ((float) ((round * 7 + index) % 101) / 100.0f);
}
}

TEST_F (AllocationFixture, HostAutomationOnTheAudioThreadAllocatesNothingWithOrWithoutAnEditor)
{
    // The synthesizer port stays closed here: what the parameter path itself costs, apart from
    // the output device.
    processor->state.ports.midiOut->openPort (0);
    ASSERT_FALSE (processor->state.ports.midiOut->isOpen);

    IdleListener editor;

    for (const bool editorOpen : { false, true })
    {
        SCOPED_TRACE (editorOpen ? "editor open" : "editor closed");

        if (editorOpen)
            processor->state.addListener (&editor);

        // Every thread's first use of the framework's thread-local flags is paid once.
        allocationsOnAnotherThread ([&] { automate (*processor, 0); });

        EXPECT_EQ (allocationsOnAnotherThread ([&]
        {
            for (int round = 1; round < 200; ++round)
                automate (*processor, round);
        }), 0);

        EXPECT_EQ (processor->state.bankSet.workingBank->getEditBufferByte (0), 120 * ((199 * 7) % 101) / 100);
    }

    EXPECT_EQ (editor.calls, 0) << "posts off the message thread call no listener";
    EXPECT_GT (processor->state.events.size(), 0);
    processor->state.removeListener (&editor);
}

TEST_F (AllocationFixture, BlocksOnTheAudioThreadWithAnEditorListeningAllocateNothing)
{
    IdleListener editor;
    processor->state.addListener (&editor);

    allocationsOnAnotherThread ([&] { countedBlock (0); });

    for (int b = 1; b < 40; ++b)
    {
        queueForHost (b);
        EXPECT_EQ (allocationsOnAnotherThread ([&]
        {
            fillFromHost (b);
            head.info.setPpqPosition (b * blockSize * 2.0 / rate);
            processor->processBlock (audio, hostMidi);
        }), 0) << "block " << b;
    }

    EXPECT_EQ (editor.calls, 0);
    EXPECT_TRUE (processor->state.events.contains (MidiCode::packMidi (0xE0, 2, 8192 + 15 * 100)));
    processor->state.removeListener (&editor);
}

TEST_F (AllocationFixture, TheAudioThreadNeverWaitsWhileTheMessageThreadHoldsTheControllersLock)
{
    // The message thread holds the controller's lock while it registers a listener or tells the
    // listeners of its own posts. Here it holds it for the whole run: blocks and automation on
    // the audio thread must finish all the same.
    IdleListener editor;
    processor->state.addListener (&editor);
    std::atomic<bool> finished { false };

    {
        const juce::ScopedLock heldByTheMessageThread (processor->state.lock);

        std::thread audioThread ([&]
        {
            for (int b = 0; b < 50; ++b)
            {
                fillFromHost (b);
                automate (*processor, b);
                processor->processBlock (audio, hostMidi);
            }

            finished = true;
        });

        const bool done = waitUntil ([&] { return finished.load(); });
        EXPECT_TRUE (done) << "the audio thread waited for the controller's lock";

        // Let a waiting audio thread go before joining it, so a failure does not hang the run.
        if (! done)
        {
            const juce::ScopedUnlock release (processor->state.lock);
            audioThread.join();
        }
        else
        {
            audioThread.join();
        }
    }

    processor->state.removeListener (&editor);
}
