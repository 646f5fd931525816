#include "RenameCnt.h"

namespace
{
constexpr juce::uint32 boxColour = 0xff221414;
constexpr juce::uint32 selectionColour = 0x40ffffff;
}

RenameCnt::RenameCnt (int x, int y, const juce::String& name)
{
    addAndMakeVisible (okButton);
    okButton.setStyleAndBounds (130, 26, 50, 18, true);

    addAndMakeVisible (cancelButton);
    cancelButton.setStyleAndBounds (0, 26, 50, 18, true);

    addAndMakeVisible (editor);
    setUpEditor (name);

    setBounds (x, y, 180, 43);
}

RenameCnt::~RenameCnt() = default;

void RenameCnt::setUpEditor (const juce::String& name)
{
    editor.setMultiLine (false);
    editor.setReturnKeyStartsNewLine (false);
    editor.setReadOnly (false);
    editor.setScrollbarsShown (false);
    editor.setCaretVisible (true);
    editor.setPopupMenuEnabled (true);
    editor.setColour (juce::TextEditor::highlightColourId, juce::Colour (selectionColour));
    editor.setFont (juce::Font ("Arial", 14.0f, juce::Font::plain));
    editor.setBounds (0, 0, 180, 24);
    editor.setText (name, true);
    editor.setSelectAllWhenFocused (true);

    // Any character may be typed; the program record's own filter applies when it is written.
    editor.setInputRestrictions (maxNameLength);

    // The field holds the keyboard, so Return and Escape reach no one else: they answer as OK
    // and Cancel do, reported by those buttons to the owner that listens to them.
    editor.onReturnKey = [this] { okButton.sendChangeMessage(); };
    editor.onEscapeKey = [this] { cancelButton.sendChangeMessage(); };
}

void RenameCnt::takeKeyboard()
{
    keyboardLoan = std::make_unique<HostKeyboard::Loan> (editor);
}

void RenameCnt::returnKeyboard()
{
    keyboardLoan.reset();
}

void RenameCnt::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (boxColour));
}
