#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The reference the benchmarks hold the plug-in against: an instrument built from the same
    framework with the same settings that passes its audio through and does nothing else. It
    takes the host's MIDI and sends none back, has eight parameters the host may automate and
    a small editor, so every host call the benchmarks make lands on the same framework path. */
class PassThroughProcessor : public juce::AudioProcessor
{
public:
    static constexpr int parameterCount = 8;

    PassThroughProcessor();

    const juce::String getName() const override { return "Pass-Through Reference"; }
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PassThroughProcessor)
};
