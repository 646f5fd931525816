#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The reference instrument's editor: one painted panel, so an open editor costs the framework
    what any editor costs it. */
class PassThroughEditor : public juce::AudioProcessorEditor
{
public:
    explicit PassThroughEditor (juce::AudioProcessor& owner);

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PassThroughEditor)
};
