#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

#include "QuorixLookAndFeel.h"

class MainComp;
class QuorixAudioProcessor;

/** The window the host shows: the main component filling it, a resize corner with fixed size
    limits and a tooltip window. Its size lives on in the processor, so the next window of the
    same instance opens as this one was left. It also shows the host's program changes in the
    host-program dialog while that dialog is open. Message thread only. */
class QuorixAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public juce::ChangeListener
{
public:
    static constexpr int minimumWidth = 452;
    static constexpr int maximumWidth = 1429;
    static constexpr int minimumHeight = 150;
    static constexpr int maximumHeight = 1046;
    static constexpr int cornerSize = 16;
    static constexpr int tooltipDelayMs = 700;

    explicit QuorixAudioProcessorEditor (QuorixAudioProcessor& owner);
    ~QuorixAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Takes the host's program notices (under the processor's callback lock) and shows them. */
    void showHostProgramChanges();

    QuorixAudioProcessor& processor;

    // First member: the default look-and-feel for as long as anything of the window paints.
    QuorixLookAndFeel lookAndFeel;
    juce::ComponentBoundsConstrainer constrainer;
    juce::TooltipWindow tooltipWindow { nullptr, tooltipDelayMs };
    std::unique_ptr<MainComp> mainComp;
    std::unique_ptr<juce::ResizableCornerComponent> resizeCorner;

private:
    juce::Array<juce::uint8> takeHostNotices();
    void showHostProgram (int program);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorixAudioProcessorEditor)
};
