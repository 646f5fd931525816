#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor is drawn for a window of 1191 x 700 pixels, its design size; a window of any other
    size shows the drawing at scale = width / 1191, except for the command bar, which keeps its
    design pixels, and the pages below it, which take the page scale of PageArea.

    The synthesizer panel, the sequencer page and the keyboard drawer work out their own geometry
    for a scale. Everything else (the bank, write and MIDI pages, the dialogs and the zoomed
    section) is laid out in design units and drawn through a scale transform, so that at every
    size it sits where it sits at the design size and the framework maps the mouse back into
    design units. This class holds a scale and the rules between the two kinds of units. */
class EditorScale
{
public:
    static constexpr int designWidth = 1191;
    static constexpr int designHeight = 700;

    explicit EditorScale (float windowScale) : scale (windowScale) {}

    /** The scale of a window `windowWidth` pixels wide. */
    static EditorScale forWidth (int windowWidth);

    /** The window height that keeps the design's aspect ratio at this width. */
    static int heightForWidth (int width);

    /** A design length in pixels, truncated like the self-scaling pages' geometry. */
    int toPixels (int designLength) const;

    /** A length of pixels in design units, rounded up: design content that long covers them. */
    int toDesignCovering (int pixels) const;

    /** A length of pixels in design units, rounded down: design content that long fits in them. */
    int toDesignWithin (int pixels) const;

    /** Draws `component`, laid out in design units, at this scale. */
    void apply (juce::Component& component) const;

    float scale;
};
