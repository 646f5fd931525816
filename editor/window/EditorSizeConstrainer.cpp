#include "EditorSizeConstrainer.h"

#include "editor/main/EditorScale.h"

#include <cmath>

namespace
{
constexpr double aspectWidth = EditorScale::designWidth;
constexpr double aspectHeight = EditorScale::designHeight;
}

EditorSizeConstrainer::EditorSizeConstrainer()
{
    setSizeLimits (minimumWidth, EditorScale::heightForWidth (minimumWidth),
                   maximumWidth, EditorScale::heightForWidth (maximumWidth));
}

juce::Rectangle<int> EditorSizeConstrainer::sizeForWidth (int width)
{
    const int allowed = juce::jlimit (minimumWidth, maximumWidth, width);
    return { allowed, EditorScale::heightForWidth (allowed) };
}

juce::Rectangle<int> EditorSizeConstrainer::allowedSize (int width, int height)
{
    // The nearest point on the line of the design's proportions.
    const double t = ((double) width * aspectWidth + (double) height * aspectHeight)
                   / (aspectWidth * aspectWidth + aspectHeight * aspectHeight);
    return sizeForWidth (juce::roundToInt (t * aspectWidth));
}

juce::Rectangle<int> EditorSizeConstrainer::largestWithin (int width, int height)
{
    // The widest width whose rounded height can still fit (a height h covers the widths up to
    // (h + 0.5) times the proportions), then down past any that rounds over the offer.
    const int widestForHeight = (int) std::ceil (((double) height + 0.5) * aspectWidth / aspectHeight) - 1;
    int allowedWidth = juce::jlimit (minimumWidth, maximumWidth, juce::jmin (width, widestForHeight));

    while (allowedWidth > minimumWidth && EditorScale::heightForWidth (allowedWidth) > height)
        --allowedWidth;

    return sizeForWidth (allowedWidth);
}

void EditorSizeConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                         const juce::Rectangle<int>&, bool isStretchingTop, bool isStretchingLeft,
                                         bool isStretchingBottom, bool isStretchingRight)
{
    const bool horizontal = isStretchingLeft || isStretchingRight;
    const bool vertical = isStretchingTop || isStretchingBottom;
    juce::Rectangle<int> size;

    if (vertical && ! horizontal)
        size = sizeForWidth (juce::roundToInt (bounds.getHeight() * aspectWidth / aspectHeight));
    else if (horizontal && ! vertical)
        size = sizeForWidth (bounds.getWidth());
    else
        size = allowedSize (bounds.getWidth(), bounds.getHeight());

    // The edges that were not dragged stay where they were.
    const int x = isStretchingLeft ? previousBounds.getRight() - size.getWidth() : bounds.getX();
    const int y = isStretchingTop ? previousBounds.getBottom() - size.getHeight() : bounds.getY();
    bounds = size.withPosition (x, y);
}
