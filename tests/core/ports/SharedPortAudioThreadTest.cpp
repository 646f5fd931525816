// Instances on one output port share its wire, and one of them automating every parameter from
// another thread must never make another's audio thread wait. Counted, not timed: the switches
// a thread makes of its own accord (waiting for a lock, a condition, a sleep) and the yields of
// a spinning lock (ThreadWaits).

#include <gtest/gtest.h>

#include "core/plugin/QuorixAudioProcessor.h"
#include "core/ports/MIDI_OUT_Control.h"
#include "tests/support/common/ThreadWaits.h"
#include "tests/support/synth/SynthRig.h"

#include <atomic>
#include <thread>

namespace
{
struct RollingPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

constexpr double rate = 48000.0;
constexpr int blockSize = 64;
}

class SharedPortAudioThread : public ::testing::TestWithParam<int> {};

TEST_P (SharedPortAudioThread, NeverWaitsWhileAnotherInstanceAutomatesEveryParameter)
{
    if (ThreadWaits().voluntarySwitches() < 0)
        GTEST_SKIP() << "this system does not count a thread's waits";

    const int instanceCount = GetParam();
    SynthRig rig ({}, false);
    std::vector<std::unique_ptr<QuorixAudioProcessor>> instances;

    for (int i = 0; i < instanceCount; ++i)
    {
        instances.push_back (std::make_unique<QuorixAudioProcessor>());
        instances.back()->state.ports.channel = 1 + i % 16;
        ASSERT_TRUE (instances.back()->state.ports.midiOut->isOpen);
    }

    // The measured instance plays: clock on, transport rolling, notes from the host.
    auto& played = *instances.front();
    RollingPlayHead head;
    head.info.setIsPlaying (true);
    head.info.setBpm (120.0);
    played.setPlayHead (&head);
    played.setRateAndBufferSizeDetails (rate, blockSize);
    played.prepareToPlay (rate, blockSize);
    played.state.ports.clockSend = true;

    std::atomic<bool> playing { true };
    std::atomic<int> automationRounds { 0 };
    std::thread automation ([&]
    {
        auto& automated = *instances.back();

        for (int round = 0; playing; ++round, ++automationRounds)
            for (int i = 0; i < QuorixAudioProcessor::numHostParameters; ++i)
                automated.setParameterValue (i, (float) ((round * 7 + i) % 101) / 100.0f);
    });

    long switches = 0, yields = 0;
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (16384);

        const auto block = [&] (int b)
        {
            midi.clear();

            if (b % 8 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60 + b % 12, (juce::uint8) 100), 3);
            else if (b % 8 == 4)
                midi.addEvent (juce::MidiMessage::noteOff (1, 60 + (b - 4) % 12), 5);

            head.info.setPpqPosition (b * blockSize * 2.0 / rate);
            played.setParameterValue (20 + b % 4, (float) (b % 50) / 50.0f);
            played.processBlock (buffer, midi);
        };

        // What a thread pays once (the first blocks' storage) is not counted.
        for (int b = 0; b < 50; ++b)
            block (b);

        const ThreadWaits waits;

        // As long as the automation keeps going, and at least a few thousand blocks.
        for (int b = 50; b < 6000 || automationRounds < 200; ++b)
            block (b);

        switches = waits.voluntarySwitches();
        yields = waits.yields();
    });

    audio.join();
    playing = false;
    automation.join();
    played.setPlayHead (nullptr);

    if (ThreadWaits::switchesAreTheCodesOwn())
    {
        EXPECT_EQ (switches, 0) << "the audio thread waited";
    }

    EXPECT_LE (yields, 0) << "the audio thread spun on a lock";

    EXPECT_TRUE (played.state.ports.midiOut->waitUntilWritten (30000));
    EXPECT_GT (rig.devices->sentTo (SynthRig::synthOutput).size(), 0u);
}

INSTANTIATE_TEST_SUITE_P (Instances, SharedPortAudioThread, ::testing::Values (2, 16),
                          [] (const auto& test) { return std::to_string (test.param) + "Instances"; });
