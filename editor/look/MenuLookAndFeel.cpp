#include "MenuLookAndFeel.h"

namespace
{
struct MenuColour
{
    int colourId;
    juce::uint32 argb;
};

const MenuColour menuColours[] = {
    { juce::PopupMenu::backgroundColourId,            0xff000000 },
    { juce::PopupMenu::textColourId,                  0xffffffff },
    { juce::PopupMenu::headerTextColourId,            0xffffffff },
    { juce::PopupMenu::highlightedBackgroundColourId, 0xff808080 },
    { juce::PopupMenu::highlightedTextColourId,       0xffffffff }
};
}

MenuLookAndFeel::MenuLookAndFeel()
{
    // The framework's current standard look draws the menu background flat in the given colour.
    for (const auto& colour : menuColours)
        setColour (colour.colourId, juce::Colour (colour.argb));
}
