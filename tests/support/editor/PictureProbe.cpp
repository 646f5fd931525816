/*
 * Draws a component into an image and answers questions about its pixels. A test renders first,
 * then asks whether part of a known picture stands at a place, or whether an area has been drawn
 * on at all.
 */
#include "PictureProbe.h"

#include <cstdlib>

juce::Image PictureProbe::render (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

bool PictureProbe::samePixel (juce::Colour a, juce::Colour b)
{
    // Compared premultiplied, as drawn: the colour of a nearly transparent pixel means little.
    const auto pa = a.getPixelARGB();
    // Premultiplying scales colour by alpha: pure red at alpha 2 becomes red 2, which is within
    // tolerance of an empty pixel.
    const auto pb = b.getPixelARGB();
    const int tolerance = 2;

    return std::abs ((int) pa.getAlpha() - (int) pb.getAlpha()) <= tolerance
        && std::abs ((int) pa.getRed() - (int) pb.getRed()) <= tolerance
        && std::abs ((int) pa.getGreen() - (int) pb.getGreen()) <= tolerance
        && std::abs ((int) pa.getBlue() - (int) pb.getBlue()) <= tolerance;
}

bool PictureProbe::showsPicture (const juce::Image& rendered, juce::Point<int> at,
                                 const juce::Image& picture, juce::Rectangle<int> source)
{
    if (! rendered.isValid() || ! picture.isValid())
        return false;

    // Stops at the first pixel that differs; an empty source compares nothing and counts as shown.
    for (int y = 0; y < source.getHeight(); ++y)
        for (int x = 0; x < source.getWidth(); ++x)
            if (! samePixel (rendered.getPixelAt (at.x + x, at.y + y),
                             picture.getPixelAt (source.getX() + x, source.getY() + y)))
                return false;

    return true;
}

bool PictureProbe::hasInk (const juce::Image& rendered, juce::Rectangle<int> area)
{
    // Pixels outside the image read as transparent, so an area reaching past its edge finds no ink
    // there.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (rendered.getPixelAt (x, y).getAlpha() != 0)
                return true;

    return false;
}
