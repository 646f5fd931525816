#include "MenuLookAndFeel.h"

#include "core/model/ParDes.h"

MenuLookAndFeel::MenuLookAndFeel()
{
    // The framework's current standard look draws the menu background flat in the given colour.
    for (const auto& colour : ParDes::menuColours)
        setColour (colour.colourId, juce::Colour (colour.argb));
}

void MenuLookAndFeel::preparePopupMenuWindow (juce::Component& newWindow)
{
    QuorixLookAndFeel::preparePopupMenuWindow (newWindow);
    menuWindows.add (&newWindow);
}
