#include "ParameterMenu.h"

#include "ParDes.h"

juce::PopupMenu ParameterMenu::buildValueMenu (int displayCode, int maxValue)
{
    juce::PopupMenu menu;

    for (int value = 0; value <= maxValue; ++value)
    {
        const auto text = ParDes::valueText (displayCode, value);

        if (text != ParDes::outOfListText)
            menu.addItem (value + 1, text);
    }

    return menu;
}

juce::PopupMenu ParameterMenu::buildCategoryMenu()
{
    juce::PopupMenu menu;

    for (int index = 0; index < ParDes::numCategories; ++index)
        menu.addItem (index + 1, ParDes::categoryName (index));

    return menu;
}
