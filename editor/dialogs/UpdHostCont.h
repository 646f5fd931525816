#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/controls/PuxBut.h"

/** The host-program dialog: asks the user to pick, in the host, the host program into which the
    edit buffer is stored, shows the host's current program and confirms with OK.

    It sends no change message of its own: the owner listens to `okButton` and `cancelButton`
    and reads `hostProgram`. Message thread only. */
class UpdHostCont : public juce::Component,
                    public juce::ChangeBroadcaster
{
public:
    UpdHostCont (int program, const juce::String& programName, int width, int height);
    ~UpdHostCont() override;

    /** Follows the host's program: the number and its name, without a notification. */
    void setHostProgram (int program, const juce::String& programName);

    /** The label's text: the number, ": " and the name. */
    static juce::String programText (int program, const juce::String& programName);

    void paint (juce::Graphics& g) override;
    /** A click elsewhere in the editor while this is modal leaves the keyboard with the host. */
    void inputAttemptWhenModal() override;

    PuxBut cancelButton { "CANCEL", 999, PuxBut::dialogStyle };
    PuxBut okButton { "OK", 999, PuxBut::dialogStyle };
    int hostProgram = 0;
    juce::Label label;
    int boxX = 0;
    int boxY = 0;
    int boxWidth = 500;
    int boxHeight = 200;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdHostCont)
};
