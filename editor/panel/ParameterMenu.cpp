/*
 * Builds the two parameter pop-up menus from the ParDes texts and hands them to GuardedMenu, whose
 * callback turns the picked item id back into a value or category by subtracting 1.
 */
#include "ParameterMenu.h"

#include "core/model/ParDes.h"
#include "editor/controls/GuardedMenu.h"
#include "editor/controls/PuxCont.h"

juce::PopupMenu ParameterMenu::buildValueMenu (int displayCode, int maxValue)
{
    juce::PopupMenu menu;

    // Skipped values leave gaps in the ids instead of moving later ones up: if value 5 has no
    // listed text, value 6 still gets id 7, which showValueMenu turns back into 6.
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

void ParameterMenu::showCategoryMenu (juce::Component& owner, std::function<void (int category)> chosen)
{
    // The menu's item ids are the categories + 1: 0 is a dismissed menu.
    GuardedMenu::show (buildCategoryMenu(), owner, nullptr, [chosen = std::move (chosen)] (int itemId) { chosen (itemId - 1); });
}

void ParameterMenu::showValueMenu (PuxCont& control, std::function<void (int value)> chosen)
{
    // Item ids are the values + 1: 0 is a dismissed menu.
    GuardedMenu::show (buildValueMenu (control.displayCode, control.maxValue), control, &control,
                       [chosen = std::move (chosen)] (int itemId) { chosen (itemId - 1); });
}
