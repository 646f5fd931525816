#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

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

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParDes)
};
