/*
 * Fits the pages between bar and drawer at one scale and centres them across the window. The
 * constructor fixes scale and bounds, which the other methods only read.
 */
#include "PageArea.h"

namespace
{
float pageScaleFor (int windowWidth, int drawerTop)
{
    const float windowScale = EditorScale::forWidth (windowWidth).scale;
    const float fitting = (float) (drawerTop - PageArea::barHeight) / (float) PageArea::designHeight;
    // A drawer top above the bar makes fitting negative, which becomes scale 0.
    return juce::jmax (0.0f, juce::jmin (windowScale, fitting));
}
}

PageArea::PageArea (int windowWidth, int drawerTop)
    : scale (pageScaleFor (windowWidth, drawerTop))
{
    // Width 893 with drawerTop 510 gives scale 487 / 657, about 0.741, so 883 pixels and a left
    // margin of 5.
    const int width = juce::jmin (windowWidth, juce::roundToInt ((float) designWidth * scale.scale));
    bounds = { (windowWidth - width) / 2, barHeight, width, juce::jmax (0, drawerTop - barHeight) };
}

int PageArea::designHeightWithin() const
{
    return scale.toDesignWithin (bounds.getHeight());
}

int PageArea::designHeightDownTo (int bottom) const
{
    return scale.toDesignCovering (bottom - barHeight);
}

juce::Rectangle<int> PageArea::toPixels (juce::Rectangle<int> designArea) const
{
    return { bounds.getX() + scale.toPixels (designArea.getX()), bounds.getY() + scale.toPixels (designArea.getY()),
             scale.toPixels (designArea.getWidth()), scale.toPixels (designArea.getHeight()) };
}

void PageArea::apply (juce::Component& page) const
{
    // Design point (x, y) goes to (left + x * scale, 23 + (y - 23) * scale).
    const float s = scale.scale;
    // The downward shift keeps the page's top under the bar: at scale 0.5, y 23 lands on 11.5 +
    // 11.5 = 23.
    const auto transform = juce::AffineTransform::scale (s).translated ((float) bounds.getX(), (float) barHeight * (1.0f - s));
    page.setTransform (transform.isIdentity() ? juce::AffineTransform() : transform);
}
