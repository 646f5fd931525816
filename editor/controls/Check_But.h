#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A tick box whose label its parent draws (paintLabel), so that a row of boxes and their
    labels can share the parent's background. It toggles and reports at the press. */
class Check_But : public juce::Component,
                  public juce::ChangeBroadcaster
{
public:
    Check_But();
    ~Check_But() override;

    /** Sets the label and places the box at (20, y) with the given width and a height of 15. */
    void setLabel (const juce::String& text, int y, int width, float height);

    /** Draws the label right of the box into the parent's graphics. */
    void paintLabel (juce::Graphics& g);

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    bool ticked = false;
    bool pressed = false;
    juce::String label;
    juce::uint32 labelColour = 0xff000000;
    float fontHeight = 14.0f;

    juce::Image uncheckedImage;
    juce::Image checkedImage;
    juce::Image pressedImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Check_But)
};
