#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/controls/PuxBut.h"
#include "editor/desktop/HostKeyboard.h"

#include <memory>

/** The small box in which a program's name is typed: a one-line text field of at most 16
    characters over an OK and a Cancel button. It does not listen to its buttons; its owner does,
    and reads the field's text. Return in the field reports as OK, Escape as Cancel. The field is the only place of the editor that takes the
    keyboard from the host, from takeKeyboard until returnKeyboard or the box's end.
    Message thread only. */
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

    /** The field takes the keyboard (once the box is on screen), so the user types at once. */
    void takeKeyboard();
    /** The keyboard goes back to where it was before takeKeyboard. */
    void returnKeyboard();

    PuxBut okButton { "OK", okId, PuxBut::dialogStyle };
    PuxBut cancelButton { "Cancel", cancelId, PuxBut::dialogStyle };
    juce::TextEditor editor;

private:
    // Last: given back before the field goes.
    std::unique_ptr<HostKeyboard::Loan> keyboardLoan;

    void setUpEditor (const juce::String& name);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenameCnt)
};
