#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class QuorixAudioProcessor;

/** One host parameter: a view of one edit-buffer byte, scaled by the slot's maximum. It keeps no
    value of its own, so the host, the editor and the synthesizer always see the same byte.
    Values go both ways within 0..1: a byte above the maximum reads as 1, a value outside the
    range is limited to it, and NaN or an infinity is ignored. */
class QuorixParameter : public juce::AudioProcessorParameter
{
public:
    QuorixParameter (QuorixAudioProcessor& owner, int slot);

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override;
    juce::String getText (float value, int maximumStringLength) const override;
    juce::String getCurrentValueAsText() const override;
    float getValueForText (const juce::String& text) const override;
    bool isAutomatable() const override;
    bool isMetaParameter() const override;

private:
    QuorixAudioProcessor& processor;
    const int slot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorixParameter)
};
