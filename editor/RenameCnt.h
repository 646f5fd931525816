#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "PuxBut.h"

/** The small box in which a program's name is typed: a one-line text field of at most 16
    characters over an OK and a Cancel button. It does not listen to its buttons; its owner does,
    and reads the field's text. Message thread only. */
class RenameCnt : public juce::Component
{
public:
    static constexpr int okId = 1111;
    static constexpr int cancelId = 1113;
    static constexpr int maxNameLength = 16;

    /** The box at (x, y), 180 x 43, with `name` in its field. */
    RenameCnt (int x, int y, const juce::String& name);
    ~RenameCnt() override;

    void paint (juce::Graphics& g) override;

    PuxBut okButton { "OK", okId, PuxBut::dialogStyle };
    PuxBut cancelButton { "Cancel", cancelId, PuxBut::dialogStyle };
    juce::TextEditor editor;

private:
    void setUpEditor (const juce::String& name);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenameCnt)
};
