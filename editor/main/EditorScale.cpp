/*
 * Converts lengths between window pixels and design units at one scale, which forWidth takes from
 * the width alone; the two pixel-to-design conversions differ in rounding direction.
 */
#include "EditorScale.h"

#include <cmath>

EditorScale EditorScale::forWidth (int windowWidth)
{
    return EditorScale ((float) windowWidth / (float) designWidth);
}

int EditorScale::heightForWidth (int width)
{
    return juce::roundToInt ((double) width * designHeight / designWidth);
}

int EditorScale::toPixels (int designLength) const
{
    return (int) ((float) designLength * scale);
}

namespace
{
// For the float division: 1191 pixels at scale 1191 / 1191 are 1191 units, not 1192 or 1190.
constexpr double tolerance = 1.0e-3;
}

int EditorScale::toDesignCovering (int pixels) const
{
    // Scale 0, as from a window of no width, would divide by zero below.
    if (scale <= 0.0f)
        return pixels;

    // At scale 1.5, 700 pixels give 467 here and 466 in toDesignWithin.
    return (int) std::ceil ((double) pixels / (double) scale - tolerance);
}

int EditorScale::toDesignWithin (int pixels) const
{
    if (scale <= 0.0f)
        return pixels;

    return (int) std::floor ((double) pixels / (double) scale + tolerance);
}

void EditorScale::apply (juce::Component& component) const
{
    component.setTransform (scale == 1.0f ? juce::AffineTransform() : juce::AffineTransform::scale (scale));
}
