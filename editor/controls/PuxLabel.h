#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text label that can be filled and framed, and that reports a press strictly inside it. */
class PuxLabel : public juce::Component,
                 public juce::ChangeBroadcaster
{
public:
    enum FrameMode
    {
        textOnly = 0,
        filled = 1,
        filledAndFramed = 2
    };

    PuxLabel();
    ~PuxLabel() override;

    /** Sets text, face and height; white, plain and centred. */
    void setup (const juce::String& text, const juce::String& fontName, float fontHeight);
    void setText (const juce::String& newText);

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    juce::String text;
    juce::String fontName;
    float fontHeight = 12.0f;
    int fontStyle = juce::Font::plain;
    juce::uint32 textColour = 0xffffffff;
    juce::Justification justification { juce::Justification::centred };
    int frameMode = textOnly;
    juce::uint32 fillColour = 0xff000000;
    juce::uint32 frameColour = 0xff000000;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PuxLabel)
};
