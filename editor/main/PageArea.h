#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "EditorScale.h"

/** Where the pages lie in the editor's window and at what scale they are drawn.

    The command bar keeps its 23 pixels at every window size and the closed keyboard drawer takes
    the bottom of the window at the window's own scale (width / 1191). The pages fill what lies
    between, at the largest scale at which the design's page area (1191 x 657, the design size
    less the bar and the drawer's title) fits there, centred across the window. From the design
    size up that is the window's scale; below it the bar's fixed height leaves a little less
    room than the window's scale would need, and the pages draw slightly narrower than the
    window (at the smallest size by 25 pixels, which the edge strips mostly cover) rather than
    lose their proportions or their bottom row behind the drawer.

    Pages come in two kinds: those that work out their own geometry for a scale (the synthesizer
    panel, the sequencer page) take `bounds` and `scale`; the others are laid out in design units
    with their top at the bar's design height (y 23) and are drawn through `apply`. */
class PageArea
{
public:
    static constexpr int designWidth = EditorScale::designWidth;
    static constexpr int barHeight = 23;
    static constexpr int designHeight = 657;

    /** The pages of a window `windowWidth` pixels wide whose closed drawer's top is `drawerTop`. */
    PageArea (int windowWidth, int drawerTop);

    /** The page area's height in design units: 657 at and below the design size, more above it. */
    int designHeightWithin() const;

    /** The design height of a page that reaches from the bar down to pixel row `bottom`. */
    int designHeightDownTo (int bottom) const;

    /** A rectangle of design units, measured from the page area's top left, in pixels. */
    juce::Rectangle<int> toPixels (juce::Rectangle<int> designArea) const;

    /** Draws `page`, laid out in design units with its top at y 23, into the page area. */
    void apply (juce::Component& page) const;

    EditorScale scale;
    /** The page area in the window's pixels: below the bar, above the drawer. */
    juce::Rectangle<int> bounds;
};
