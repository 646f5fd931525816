/*
 * Builds pop-up menus from parameter and category texts, shows them modally and turns the chosen
 * item back into a value. The builders add 1 to each value and valueForMenuResult takes it off
 * again, so the two sides must change together.
 */
#include "ParameterMenu.h"

#include "MenuLookAndFeel.h"
#include "ParDes.h"
#include "PuxCont.h"

namespace
{
/** PopupMenu reports 0 for a dismissed menu, so item ids are values + 1. */
int valueForMenuResult (int result)
{
    // Item 1 gives value 0 and item 128 gives value 127; a dismissed menu gives -1, which no value
    // can be.
    return result > 0 ? result - 1 : -1;
}
}

juce::PopupMenu ParameterMenu::buildValueMenu (int displayCode, int maxValue)
{
    juce::PopupMenu menu;

    for (int value = 0; value <= maxValue; ++value)
    {
        const auto text = ParDes::valueText (displayCode, value);

        // A skipped value leaves a gap in the ids and shifts nothing: without an item for value 3,
        // value 4 still has id 5.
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

int ParameterMenu::showValueMenu (PuxCont& control)
{
    return showValueMenuFor (control.displayCode, control.maxValue, &control);
}

int ParameterMenu::showValueMenuFor (int displayCode, int maxValue, juce::Component* target)
{
    // Declared before the menu so that it outlives the menu's reference to it.
    MenuLookAndFeel lookAndFeel;
    auto menu = buildValueMenu (displayCode, maxValue);
    menu.setLookAndFeel (&lookAndFeel);

    auto options = juce::PopupMenu::Options();

    if (target != nullptr)
        options = options.withTargetComponent (target);

    return valueForMenuResult (menu.showMenu (options));
}

int ParameterMenu::showCategoryMenu()
{
    MenuLookAndFeel lookAndFeel;
    auto menu = buildCategoryMenu();
    menu.setLookAndFeel (&lookAndFeel);

    return valueForMenuResult (menu.showMenu (juce::PopupMenu::Options()));
}
