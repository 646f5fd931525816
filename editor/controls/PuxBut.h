#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The editor's command button, in five styles: 1 check box, 5 flat, 130 tool bar, 135 tab and
    140 dialog button.

    It reports through a change message: the owner compares the sender with its buttons and
    reads `buttonId`, `pressed` or `ticked`. Flat and check-box buttons report at the press; tool-bar,
    tab and dialog buttons report when their inner framework button is clicked, a dialog button
    also at a press on the two bottom rows that its inner button leaves uncovered. */
class PuxBut : public juce::Component,
               public juce::ChangeBroadcaster,
               public juce::Button::Listener
{
public:
    enum Style
    {
        checkBoxStyle = 1,
        flatStyle = 5,
        toolBarStyle = 130,
        tabStyle = 135,
        dialogStyle = 140
    };

    PuxBut (const juce::String& text, int buttonId, int style);
    ~PuxBut() override;

    /** Sets the colours and font of the style, makes the inner button on the first call (styles
        130 to 140) and sizes it; sets the bounds too when applyBounds is true. Owners whose
        layout changes call it again at every layout. */
    void setStyleAndBounds (int x, int y, int width, int height, bool applyBounds);

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

    juce::String text;
    int buttonId = 0;
    int style = 0;
    bool pressed = false;
    bool ticked = false;
    float fontHeight = 13.0f;

    juce::uint32 textColour = 0xffffffff;
    juce::uint32 pressedTextColour = 0xffffffff;
    juce::uint32 fillColour = 0xff202d31;
    juce::uint32 pressedFillColour = 0xff040405;
    juce::uint32 highlightColour = 0xff000000;
    juce::uint32 shadowColour = 0xff000000;

    std::unique_ptr<juce::TextButton> innerButton;
    juce::Image uncheckedImage;
    juce::Image checkedImage;

private:
    bool hasInnerButton() const { return style >= toolBarStyle; }
    bool ignoresOwnMouse() const { return style == toolBarStyle || style == tabStyle; }

    void applyStyleColours();
    void placeInnerButton (int width, int height);
    void paintCheckBox (juce::Graphics& g);
    void paintFlatReleased (juce::Graphics& g);
    void paintFlatPressed (juce::Graphics& g);
    void drawEdges (juce::Graphics& g, juce::uint32 topLeftColour, juce::uint32 bottomRightColour);
    juce::Font captionFont() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PuxBut)
};
