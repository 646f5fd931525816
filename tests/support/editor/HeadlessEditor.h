#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class QuorixAudioProcessor;

/** Stands in for the editor in a build of the core alone: a blank window of the size the
    processor asks for, which a host can open, give idle time and close like the real one. It
    shows nothing and touches nothing. Message thread only. */
class HeadlessEditor : public juce::AudioProcessorEditor
{
public:
    explicit HeadlessEditor (QuorixAudioProcessor& owner);
    ~HeadlessEditor() override = default;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeadlessEditor)
};
