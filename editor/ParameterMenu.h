#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PuxCont;

/** The pop-up menus built from the parameter texts: the value menu of a parameter and the
    category menu. Every operation is static, keeps no state and runs on the message thread. */
class ParameterMenu
{
public:
    /** The items of a value menu: one per value 0..maxValue whose text is not the out-of-list text,
        with the item id value + 1. */
    static juce::PopupMenu buildValueMenu (int displayCode, int maxValue);

    /** The categories with the item ids 1 to 26. */
    static juce::PopupMenu buildCategoryMenu();

    /** Shows the value menu of a menu-style parameter control modally at that control and returns
        the chosen value, or -1 when the menu was dismissed. */
    static int showValueMenu (PuxCont& control);

    /** The value menu for a display code and maximum, shown modally at the target (at the mouse
        position when the target is null); the chosen value, or -1 when dismissed. */
    static int showValueMenuFor (int displayCode, int maxValue, juce::Component* target);

    /** Shows the category menu modally at the mouse position; the chosen category 0 to 25, or -1
        when dismissed. */
    static int showCategoryMenu();

private:
    ParameterMenu() = delete;
};
