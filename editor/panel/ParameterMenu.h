#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PuxCont;

/** The pop-up menus built from the parameter texts: the value menu of a parameter and the
    category menu, built and shown through GuardedMenu. Every operation is static, keeps no state and runs on
    the message thread. */
class ParameterMenu
{
public:
    /** The items of a value menu: one per value 0..maxValue whose text is not the out-of-list text,
        with the item id value + 1. */
    static juce::PopupMenu buildValueMenu (int displayCode, int maxValue);

    /** The categories with the item ids 1 to 26. */
    static juce::PopupMenu buildCategoryMenu();

    /** The category menu at the mouse; the chosen category, 0 to 25, goes to `chosen` only while
        `owner` exists. */
    static void showCategoryMenu (juce::Component& owner, std::function<void (int category)> chosen);

    /** The value menu of a menu-style parameter control, below that control; the chosen value
        goes to `chosen` only while the control still exists (its page owns it, so the page
        does too). */
    static void showValueMenu (PuxCont& control, std::function<void (int value)> chosen);

private:
    ParameterMenu() = delete;
};
