/*
 * Checks the look used by popup menus: its five colours, that each object holds colours of its
 * own, and that ParDes hands out a new object per call with the colours of its own table. The
 * first tests build MenuLookAndFeel directly; the last goes through the ParDes factory.
 */
#include "core/model/ParDes.h"
#include "editor/look/MenuLookAndFeel.h"

#include <gtest/gtest.h>

#include <ios>
#include <memory>

namespace
{
struct MenuColourRow
{
    int colourId;
    juce::uint32 argb;
};

TEST (MenuLookAndFeel, CarriesTheFiveMenuColours)
{
    const MenuColourRow rows[] = {
        { juce::PopupMenu::backgroundColourId,            0xff000000 },
        { juce::PopupMenu::textColourId,                  0xffffffff },
        { juce::PopupMenu::headerTextColourId,            0xffffffff },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff808080 },
        { juce::PopupMenu::highlightedTextColourId,       0xffffffff },
    };

    const MenuLookAndFeel lookAndFeel;

    for (const auto& row : rows)
    {
        // findColour falls back to black for an id that was not set, which would pass for the
        // black background, so the test first asks whether the colour is specified at all.
        EXPECT_TRUE (lookAndFeel.isColourSpecified (row.colourId)) << std::hex << row.colourId;
        EXPECT_EQ (lookAndFeel.findColour (row.colourId).getARGB(), row.argb) << std::hex << row.colourId;
    }
}

TEST (MenuLookAndFeel, EveryInstanceIsAStandardLookOfItsOwn)
{
    auto first = std::make_unique<MenuLookAndFeel>();
    const auto second = std::make_unique<MenuLookAndFeel>();

    EXPECT_NE (first.get(), &juce::LookAndFeel::getDefaultLookAndFeel());
    EXPECT_NE (dynamic_cast<juce::LookAndFeel_V4*> (first.get()), nullptr);

    // Changing one menu's colours must not leak into another's.
    first->setColour (juce::PopupMenu::backgroundColourId, juce::Colours::red);
    EXPECT_EQ (second->findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff000000u);
}
} // namespace

namespace
{
TEST (MenuLookAndFeel, EachMenuIsGivenANewMenuLookOfItsOwn)
{
    const auto first = ParDes::createMenuLookAndFeel();
    const auto second = ParDes::createMenuLookAndFeel();

    ASSERT_NE (first, nullptr);
    EXPECT_NE (first.get(), second.get());
    // The cast shows that the factory builds the menu look itself and not just some other look
    // with matching colours.
    EXPECT_NE (dynamic_cast<MenuLookAndFeel*> (first.get()), nullptr);

    for (const auto& colour : ParDes::menuColours)
        EXPECT_EQ (first->findColour (colour.colourId).getARGB(), colour.argb) << std::hex << colour.colourId;
}
} // namespace
