#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

#include "EditorSizeConstrainer.h"
#include "editor/desktop/WindowEventCatchUp.h"
#include "editor/look/QuorixLookAndFeel.h"

class MainComp;
class QuorixAudioProcessor;

/** The window the host shows: the main component filling it, a resize corner and a tooltip
    window. The window keeps the design's proportions at every size it takes, whoever sizes it
    (the corner, the host, or the size remembered from an earlier window). Its size lives on in
    the processor, so the next window of the same instance opens as this one was left. It also
    shows the host's program changes in the host-program dialog while that dialog is open.

    Every window the editor opens (file dialogs and their questions, menus) closes with it, at
    once: nothing of the editor is left for a later message, which a host that closes the editor
    and then unloads the plug-in would meet on the framework's own thread. Message thread only. */
class QuorixAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public juce::ChangeListener
{
public:
    static constexpr int cornerSize = 16;
    static constexpr int tooltipDelayMs = 700;

    explicit QuorixAudioProcessorEditor (QuorixAudioProcessor& owner);
    ~QuorixAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** The window the host gives the editor leaves the keyboard to the host (HostKeyboard). */
    void parentHierarchyChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Takes the host's program notices (under the processor's callback lock) and shows them. */
    void showHostProgramChanges();

    QuorixAudioProcessor& processor;

    // First member: the default look-and-feel for as long as anything of the window paints.
    QuorixLookAndFeel lookAndFeel;
    EditorSizeConstrainer constrainer;
    juce::TooltipWindow tooltipWindow { nullptr, tooltipDelayMs };
    std::unique_ptr<MainComp> mainComp;
    std::unique_ptr<juce::ResizableCornerComponent> resizeCorner;
    WindowEventCatchUp windowEvents;

private:
    juce::Array<juce::uint8> takeHostNotices();
    void showHostProgram (int program);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorixAudioProcessorEditor)
};
