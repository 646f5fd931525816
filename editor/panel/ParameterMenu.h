#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The pop-up menus built from the parameter texts: the value menu of a parameter and the
    category menu. GuardedMenu shows them. Every operation is static, keeps no state and runs on
    the message thread. */
class ParameterMenu
{
public:
    /** The items of a value menu: one per value 0..maxValue whose text is not the out-of-list text,
        with the item id value + 1. */
    static juce::PopupMenu buildValueMenu (int displayCode, int maxValue);

    /** The categories with the item ids 1 to 26. */
    static juce::PopupMenu buildCategoryMenu();

private:
    ParameterMenu() = delete;
};
