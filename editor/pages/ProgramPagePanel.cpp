/*
 * Draws the veil and panel behind a program page, and wraps the category menu in a function that
 * the page can keep and replace.
 */
#include "ProgramPagePanel.h"

#include "core/model/ParDes.h"

namespace
{
constexpr juce::uint32 panelColour = 0xff212326;
constexpr juce::uint32 panelOutlineColour = 0xffe4e4e4;
constexpr float cornerSize = 10.0f;
constexpr float outlineThickness = 2.0f;
}

void ProgramPagePanel::paint (juce::Graphics& g, juce::Colour veilColour, juce::Rectangle<int> panel)
{
    // The veil goes first, or it would darken the panel too.
    g.fillAll (veilColour);

    const auto area = panel.toFloat();
    g.setColour (juce::Colour (panelColour));
    g.fillRoundedRectangle (area, cornerSize);
    g.setColour (juce::Colour (panelOutlineColour));
    g.drawRoundedRectangle (area, cornerSize, outlineThickness);
}

ProgramPagePanel::CategoryMenu ProgramPagePanel::categoryMenuOf (juce::Component& page)
{
    // The page is held by reference, so this function must not be called after the page is gone.
    return [&page] (std::function<void (int category)> chosen) { ParDes::showCategoryMenu (page, std::move (chosen)); };
}
