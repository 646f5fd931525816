#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The about box: the version text and two pictures over the dimmed editor.

    Sends its change message at a press anywhere on it, or once when its automatic-close time has
    passed; the owner then closes it. Message thread only. */
class AboutPanel : public juce::Component,
                   public juce::ChangeBroadcaster,
                   public juce::Timer
{
public:
    /** An automatic-close time of 0 or less leaves the box up until it is clicked. */
    AboutPanel (const juce::String& versionText, int autoCloseMs);
    ~AboutPanel() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;
    /** A click elsewhere in the editor while this is modal leaves the keyboard with the host. */
    void inputAttemptWhenModal() override;

    static constexpr const char* creditLine = "Mopho x4 Quorix  -  sound editor and librarian by Tolvane";

    juce::String version;
    int boxX = 365;
    int boxY = 100;
    int boxWidth = 460;
    int boxHeight = 260;
    bool autoClosePending = false;
    juce::Image boxImage;
    juce::Image logoImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
