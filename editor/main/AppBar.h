#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/controls/PuxBut.h"
#include "editor/controls/PuxLabel.h"

/** The command strip across the top of the editor: eight command buttons, the MIDI channel
    label and the status text that says whether the synthesizer answers.

    The bar decides nothing: its owner listens to each button and to the label, identifies the
    sender by pointer, reads the button's `buttonId` and sets the label and the status text.
    It is not scaled with the editor: always 23 pixels high, its buttons, label and status text
    keep their pixel places at every window size; only its width follows the window, so on a
    narrow window the status text lies beyond the right edge. Message thread only. */
class AppBar : public juce::Component,
               public juce::ChangeBroadcaster
{
public:
    static constexpr int barHeight = 23;
    static constexpr int initialWidth = 1024;

    enum CommandId
    {
        recvCommand = 71,
        editCommand = 73,
        fileCommand = 75,
        midiCommand = 77,
        bankCommand = 99,
        sendCommand = 701,
        hostCommand = 729,
        writeCommand = 969
    };

    /** One command button: its caption, its identifier and its left edge. */
    struct ButtonRow
    {
        const char* caption;
        int buttonId;
        int x;
    };

    static constexpr int buttonCount = 8;
    static const ButtonRow buttonRows[buttonCount];

    AppBar();
    ~AppBar() override;

    /** The command button with that identifier, or null. */
    PuxBut* buttonFor (int buttonId) const;

    void setMessage (const juce::String& text);

    /** The status texts for the synthesizer's connection: the MIDI setup page's own. */
    static juce::String onlineText();
    static juce::String offlineText();

    /** The place of the status text; it never moves with the bar's width. */
    static juce::Rectangle<int> statusArea() { return { 585, 1, 300, 20 }; }

    void paint (juce::Graphics& g) override;

    juce::OwnedArray<PuxBut> buttons;
    std::unique_ptr<PuxLabel> channelLabel;
    juce::String statusText;

private:
    void createButtons();
    void createChannelLabel();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppBar)
};
