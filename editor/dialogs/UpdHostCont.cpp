/*
 * Lays out a centred box with two lines of text, the host's current program between them and two
 * buttons below. The fixed lines are painted, while the changing one is a child label that redraws
 * itself when its text is set. The constructor and later updates both go through setHostProgram,
 * which keeps the stored number and the visible text in step.
 */
#include "UpdHostCont.h"

#include "editor/desktop/HostKeyboard.h"

namespace
{
constexpr juce::uint32 dimColour = 0x66000000;
constexpr juce::uint32 shadowColour = 0x56000000;
constexpr juce::uint32 boxColour = 0xff000000;
constexpr juce::uint32 outlineColour = 0xff777777;
constexpr juce::uint32 labelTextColour = 0xfffcf5f5;
}

UpdHostCont::UpdHostCont (int program, const juce::String& programName, int width, int height)
{
    // A width of 1200 gives (1200 - 500) / 2 = 350.
    boxX = (width - boxWidth) / 2;
    boxY = (height - boxHeight) / 2;

    label.setFont (juce::Font ("Arial", 18.0f, juce::Font::plain));
    label.setJustificationType (juce::Justification::centred);
    label.setEditable (false, false, false);
    label.setColour (juce::Label::textColourId, juce::Colour (labelTextColour));
    label.setBounds (boxX, boxY + 50, boxWidth, 24);
    addAndMakeVisible (label);
    setHostProgram (program, programName);

    okButton.setStyleAndBounds (boxX + 368, boxY + 164, 60, 24, true);
    addAndMakeVisible (okButton);
    cancelButton.setStyleAndBounds (boxX + 280, boxY + 164, 60, 24, true);
    addAndMakeVisible (cancelButton);

    setBounds (0, 0, width, height);
}

UpdHostCont::~UpdHostCont() = default;

juce::String UpdHostCont::programText (int program, const juce::String& programName)
{
    // Program 5 named Lead gives "5: Lead"; the number is shown as passed, with no offset.
    return juce::String (program) + ": " + programName;
}

void UpdHostCont::setHostProgram (int program, const juce::String& programName)
{
    hostProgram = program;
    label.setText (programText (program, programName), juce::dontSendNotification);
}

void UpdHostCont::paint (juce::Graphics& g)
{
    const juce::Rectangle<float> box ((float) boxX, (float) boxY, (float) boxWidth, (float) boxHeight);

    g.fillAll (juce::Colour (dimColour));

    g.setColour (juce::Colour (shadowColour));
    // Drawn before the box, so just a 10-pixel strip at the right and bottom stays visible.
    g.fillRoundedRectangle (box.translated (10.0f, 10.0f), 10.0f);

    g.setColour (juce::Colour (boxColour));
    g.fillRoundedRectangle (box, 10.0f);
    g.setColour (juce::Colour (outlineColour));
    g.drawRoundedRectangle (box, 10.0f, 2.0f);

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font ("Arial", 18.0f, juce::Font::plain));
    g.drawText ("Current Host FX program:", boxX, boxY + 15, boxWidth, 24, juce::Justification::centred, true);
    // The three text rows start 15, 50 and 85 pixels down the box, with the label in the middle
    // one.
    g.drawText ("Select the Host FX Program slot to be updated!", boxX, boxY + 85, boxWidth, 24,
                juce::Justification::centred, true);
}

void UpdHostCont::inputAttemptWhenModal()
{
    HostKeyboard::keepModalDialogInFront();
}
