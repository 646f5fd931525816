#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class QuorixAudioProcessor;

/** The plug-in's editor window. */
class QuorixAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit QuorixAudioProcessorEditor (QuorixAudioProcessor& owner);
    ~QuorixAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    QuorixAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorixAudioProcessorEditor)
};
