#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PuxCont;

/** Parameter names, category names and value texts: the lists the host's texts and the editor's
    menus are made of.

    Every operation is static and keeps no state. The texts may be asked for on any thread at the
    same time (the host asks for parameter texts on its own thread while the editor formats them on
    the message thread).

    It is a component only so that the controller can hold one like its other data holders; it is
    never shown. */
class ParDes : public juce::Component
{
public:
    ParDes() = default;
    ~ParDes() override = default;

    /** The text that stands for a value outside a list; the value menu leaves such values out. */
    static const char* const outOfListText;

    /** The sound categories are numbered 0 to numCategories - 1. */
    static constexpr int numCategories = 26;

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
    // The pop-up menus. They are the editor's and are defined with it (editor/panel/ParDesMenus.cpp),
    // as the processor's editor is made through createQuorixEditor: the core builds and runs
    // without them and never calls them. Inside a host a menu runs no modal loop, so the choice
    // arrives later, through `chosen`, and only while the control or owner still exists; a
    // dismissed menu calls nothing and the caller changes nothing. Message thread only.

    /** The value menu of a menu-style parameter control, below it: one item for each value from
        0 to the control's maximum whose text is not outOfListText, with the id value + 1. */
    static void showValueMenu (PuxCont& control, std::function<void (int value)> chosen);

    /** The 26 categories, ids 1 to 26, at the mouse; the chosen category 0 to 25 goes on. */
    static void showCategoryMenu (juce::Component& owner, std::function<void (int category)> chosen);

    /** A new look-and-feel with menuColours and the editor's face. The caller owns it and keeps
        it alive until its menu has closed. */
    static std::unique_ptr<juce::LookAndFeel> createMenuLookAndFeel();

    struct MenuColour
    {
        int colourId;
        juce::uint32 argb;
    };

    /** Every pop-up menu's colours: white text on black, grey under the highlighted item. */
    static const MenuColour menuColours[5];

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParDes)
};
