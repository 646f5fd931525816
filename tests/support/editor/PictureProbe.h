#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Looks at what a component drew. */
class PictureProbe
{
public:
    /** The component drawn on its own, at its size, on a transparent background. */
    static juce::Image render (juce::Component& component);

    /** True when the rendered area at `at` holds the source part of the picture, drawn unscaled,
        within a small tolerance per channel. */
    static bool showsPicture (const juce::Image& rendered, juce::Point<int> at,
                              const juce::Image& picture, juce::Rectangle<int> source);

    /** True when the area has at least one pixel that is not fully transparent. */
    static bool hasInk (const juce::Image& rendered, juce::Rectangle<int> area);

private:
    static bool samePixel (juce::Colour a, juce::Colour b);
};
