#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An LED with a text beside it; a press on the LED toggles it and reports. */
class SwitchLED : public juce::Component,
                  public juce::ChangeBroadcaster
{
public:
    SwitchLED (const juce::String& text, float fontHeight);
    ~SwitchLED() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    juce::String text;
    float fontHeight = 12.0f;
    juce::uint32 textColour = 0xfffefefe;
    bool on = false;

    /** Two LED frames of 14x9 side by side: unlit, then lit. */
    juce::Image ledImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchLED)
};
