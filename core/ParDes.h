#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PuxCont;

/** Parameter names, category names, value texts and the pop-up menus built from them.

    Every operation is static and keeps no state. The texts may be asked for on any thread at the
    same time (the host asks for parameter texts on its own thread while the editor formats them on
    the message thread); the menu operations run on the message thread only.

    It is a component only so that the controller can hold one like its other data holders; it is
    never shown. */
class ParDes : public juce::Component
{
public:
    ParDes() = default;
    ~ParDes() override = default;

    /** The text that stands for a value outside a list; the value menu leaves such values out. */
    static const char* const outOfListText;

    //==============================================================================
    /** The text of a value under the rule selected by a display code. A code without a rule of its
        own gives the plain number. */
    static juce::String valueText (int displayCode, int value);

    /** The note letter of value mod 12 followed by the octave value / 12 (60 is "C5"). */
    static juce::String noteName (int value);

    /** The name the host shows for a parameter (program byte) index; empty outside the names. */
    static juce::String parameterName (int index);

    /** The name of a sound category 0 to 25; empty for any other index. */
    static juce::String categoryName (int index);

    //==============================================================================
    /** A new look-and-feel with the colours every pop-up menu of the editor uses. The caller owns
        it and must keep it alive until the menu it is given to has closed. */
    static std::unique_ptr<juce::LookAndFeel> createMenuLookAndFeel();

    /** The items of a value menu: one per value 0..maxValue whose text is not the out-of-list text,
        with the item id value + 1. */
    static juce::PopupMenu buildValueMenu (int displayCode, int maxValue);

    /** The 26 categories with the item ids 1 to 26. */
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
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParDes)
};
