#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Mouse events made by hand and handed straight to one component's handlers, as the framework
    would after finding that component under the pointer. Positions are in the component's own
    pixels. */
class SyntheticMouse
{
public:
    enum Button
    {
        left,
        right
    };

    static juce::MouseEvent event (juce::Component& target, juce::Point<float> position,
                                   juce::ModifierKeys modifiers);

    static void press (juce::Component& target, float x, float y, Button button = left);
    static void drag (juce::Component& target, float x, float y);
    static void release (juce::Component& target, float x, float y, Button button = left);
    static void move (juce::Component& target, float x, float y);

    /** A vertical (and optionally horizontal) wheel movement over the component. */
    static void wheel (juce::Component& target, float deltaY, float deltaX = 0.0f);

private:
    static juce::ModifierKeys buttonModifiers (Button button);
};
