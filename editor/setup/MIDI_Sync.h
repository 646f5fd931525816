#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/controls/PuxLabel.h"
#include "editor/controls/RateSlider.h"

/** The latency panel of the MIDI setup page: the host's sample rate and the MIDI output delay
    used at that rate.

    It holds a copy of the controller's delays (one per sample-rate index) and edits only the
    one of the current index. After each change of the slider it sends a change message; the
    owner hands `bufferRange` and `delays` back to the controller. Message thread only. */
class MIDI_Sync : public juce::Component,
                  public juce::ChangeListener,
                  public juce::ChangeBroadcaster
{
public:
    MIDI_Sync();
    ~MIDI_Sync() override;

    /** Takes the controller's mode, sample-rate index and delays and shows the delay in use,
        without a change message. */
    void setLatency (int newBufferRange, int newSampleRateIndex, const juce::Array<int>& newDelays);

    /** "44100 Hz" and so on for the indices 0 to 5; empty for any other. */
    static juce::String sampleRateName (int index);

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void paint (juce::Graphics& g) override;

    juce::Array<int> delays;
    int sampleRateIndex = 0;
    int bufferRange = 0;

    PuxLabel rateLabel;
    juce::Label delayLabel;
    RateSlider delaySlider;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDI_Sync)
};
