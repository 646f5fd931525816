// What one audio block costs the host: the plug-in's block processing with MIDI clock running and
// a busy stream of host MIDI passed through and monitored, beside a processor that only passes
// audio through, in the same host loop. The counter "ratio" is the plug-in's time over that one's.

#include <benchmark/benchmark.h>

#include "core/plugin/QuorixAudioProcessor.h"
#include "core/ports/MIDI_OUT_Control.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/core/ports/SilentMidiOutputs.h"

#include <chrono>

namespace
{
// One block is 256 / 48000 s = 5.33 ms of audio, the time a host has to get it processed.
constexpr int blockSize = 256;
constexpr double sampleRate = 48000.0;
// The clock is read around 64 blocks at a time, so its own cost hardly weighs on a single block.
constexpr int blocksPerRound = 64;

// The baseline: processBlock leaves audio and MIDI as they are, so the time measured for it is the
// host loop itself, chiefly filling the MIDI buffer. Work added here would lower the reported
// ratio.
class PassThroughProcessor : public juce::AudioProcessor
{
public:
    PassThroughProcessor()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    const juce::String getName() const override { return "Pass"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// Hands out whatever Host::run last put into info, so the position has to be updated before each
// processBlock.
struct RunningPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

/** The host's side of the loop: the same for both processors. */
struct Host
{
    Host()
    {
        // Reserved up front, so that adding 64 short events per block does not allocate inside the
        // timed loop.
        midi.ensureSize (16384);
        head.info.setIsPlaying (true);
        head.info.setBpm (128.0);
    }

    void run (juce::AudioProcessor& processor)
    {
        processor.setPlayHead (&head);

        for (int b = 0; b < blocksPerRound; ++b)
        {
            // A processor may rewrite the buffer it is given, so each block starts from an empty
            // one; otherwise events would pile up or differ between the two processors.
            midi.clear();

            for (int i = 0; i < 32; ++i)
            {
                // Positions rise from 0 to 31 * 8 + 1 = 249, so all 64 events lie in order inside
                // the 256-sample block. A smaller block size needs a closer spacing.
                midi.addEvent (juce::MidiMessage::noteOn (1, 40 + i, (juce::uint8) 100), i * 8);
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, i), i * 8 + 1);
            }

            // One block moves on by 256 * 128 / 60 / 48000 = 0.0114 quarter notes. At 24 MIDI
            // clocks per quarter note that is 0.27 clocks, or one clock in about every 3.7 blocks.
            // The 128 must match the tempo set in the constructor.
            ppq += blockSize * 128.0 / 60.0 / sampleRate;
            head.info.setPpqPosition (ppq);
            processor.processBlock (audio, midi);
        }

        benchmark::DoNotOptimize (midi.getNumEvents());
        // The processors outlive the Host in the benchmark, so none may keep a pointer to its play
        // head.
        processor.setPlayHead (nullptr);
    }

    juce::AudioBuffer<float> audio { 2, blockSize };
    juce::MidiBuffer midi;
    RunningPlayHead head;
    double ppq = 0.0;
};

void BM_BlockWithClockAndBusyHostMidi (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    useTemporaryHome();
    // Installed before the processor exists and opens its port. The inner block below destroys the
    // processor before the outputs are uninstalled.
    auto output = SilentMidiOutputs::install();

    {
        QuorixAudioProcessor quorix;
        quorix.state.ports.midiOut->openPort (1);
        quorix.state.ports.clockSend = true;
        quorix.state.hostRouting.thruHostMonitor = true;
        // prepareToPlay does not itself set what getSampleRate() and getBlockSize() return; this
        // call does, so it comes first.
        quorix.setRateAndBufferSizeDetails (sampleRate, blockSize);
        quorix.prepareToPlay (sampleRate, blockSize);

        PassThroughProcessor plain;
        plain.setRateAndBufferSizeDetails (sampleRate, blockSize);
        plain.prepareToPlay (sampleRate, blockSize);

        Host host;
        double quorixSeconds = 0.0, plainSeconds = 0.0;

        for (auto _ : state)
        {
            using Clock = std::chrono::steady_clock;
            // Both processors run in every iteration, one right after the other, so a change in
            // machine speed during the run affects both sums and largely cancels in the ratio.
            const auto t0 = Clock::now();
            host.run (quorix);
            const auto t1 = Clock::now();
            host.run (plain);
            const auto t2 = Clock::now();

            const double q = std::chrono::duration<double> (t1 - t0).count();
            quorixSeconds += q;
            plainSeconds += std::chrono::duration<double> (t2 - t1).count();
            // Only the plug-in's share becomes the benchmark's time; the baseline appears in the
            // counters alone.
            state.SetIterationTime (q);
        }

        const double blocks = (double) state.iterations() * blocksPerRound;
        state.counters["quorix_ns_per_block"] = quorixSeconds / blocks * 1.0e9;
        state.counters["plain_ns_per_block"] = plainSeconds / blocks * 1.0e9;
        state.counters["ratio"] = plainSeconds > 0.0 ? quorixSeconds / plainSeconds : 0.0;
        // 0xF8 is the MIDI timing clock status byte. A count of zero would show that the clock was
        // not running while the blocks were timed.
        state.counters["clock_messages"] = output->sentWithStatus (0xF8);
    }

    SilentMidiOutputs::uninstall();
}
// Manual time makes the library use the value given to SetIterationTime. The time printed is for a
// round of 64 blocks, not for one.
BENCHMARK (BM_BlockWithClockAndBusyHostMidi)->UseManualTime()->Unit (benchmark::kMicrosecond);
} // namespace
