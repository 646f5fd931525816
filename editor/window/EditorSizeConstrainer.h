#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The sizes the editor window may take: the design's aspect ratio (1191 : 700) from 452 to 1429
    pixels wide, the height following the width (266 to 840 pixels; the heights 150 and 1046 that
    bounded a free aspect ratio lie outside that range and no longer bind).

    A drag of the resize corner goes to the allowed size nearest to where the pointer is, so
    that moving it along either axis alone still resizes; a drag of one edge follows that edge.
    A size the host imposes goes to the largest allowed size inside it, since the host's window
    shows no more than that. */
class EditorSizeConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    static constexpr int minimumWidth = 452;
    static constexpr int maximumWidth = 1429;

    EditorSizeConstrainer();

    /** The allowed size nearest to width x height. */
    static juce::Rectangle<int> allowedSize (int width, int height);

    /** The largest allowed size that fits inside width x height; the smallest allowed size when
        none does. */
    static juce::Rectangle<int> largestWithin (int width, int height);

    /** The allowed size for a width: within the limits, its height from the aspect ratio. */
    static juce::Rectangle<int> sizeForWidth (int width);

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;
};
