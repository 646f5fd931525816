/*
 * Shows progress as a coloured button that grows over a second, fixed one, with a location text
 * and a cancel button below. The constructor places the children once, around a box centred in the
 * given size, and showProgress then changes just the text and the fill's width. Paint puts the
 * dimming and the dark grounds behind the children.
 */
#include "ProgBar.h"

#include "editor/desktop/HostKeyboard.h"

namespace
{
constexpr int barWidth = 384;
constexpr int barHeight = 24;

constexpr juce::uint32 dimColour = 0x66000000;
constexpr juce::uint32 groundColour = 0xff050606;
constexpr juce::uint32 labelTextColour = 0xfffcf5f5;
}

ProgBar::ProgBar (int width, int height)
{
    boxX = (width - boxWidth) / 2;
    boxY = (height - boxHeight) / 2;

    // The two buttons serve only as coloured bars; the text is empty.
    backBar.setButtonText ({});
    backBar.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff767681));
    backBar.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff9b9ba6));
    backBar.setBounds (boxX, boxY, barWidth, barHeight);
    addAndMakeVisible (backBar);

    fillBar.setButtonText ({});
    // Squares off the right end of the fill, the edge that moves.
    fillBar.setConnectedEdges (juce::Button::ConnectedOnRight);
    fillBar.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff37a6c8));
    fillBar.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff113f48));
    fillBar.setBounds (boxX, boxY, 0, barHeight);
    addAndMakeVisible (fillBar);

    label.setFont (juce::Font ("Arial", 18.0f, juce::Font::bold));
    label.setJustificationType (juce::Justification::centred);
    label.setEditable (false, false, false);
    label.setColour (juce::Label::textColourId, juce::Colour (labelTextColour));
    label.setBounds (boxX, boxY + 40, 88, 24);
    addAndMakeVisible (label);

    cancelButton.setStyleAndBounds (boxX + 319, boxY + 40, 60, 24, true);
    addAndMakeVisible (cancelButton);

    setBounds (0, 0, width, height);
}

ProgBar::~ProgBar() = default;

void ProgBar::showProgress (int program, const juce::String& location)
{
    // Clamping keeps the fill inside the bar: 200 becomes 127 and -3 becomes 0.
    value = juce::jlimit (minValue, maxValue, program);
    label.setText (location, juce::dontSendNotification);
    text = location;
    // Program 64 gives 192 pixels and 127 gives 381, so 3 of the bar's 384 pixels stay uncovered
    // at the last program.
    fillBar.setSize (value * pixelsPerStep, barHeight);
}

void ProgBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (dimColour));

    g.setColour (juce::Colour (groundColour));
    // Taken from the children's bounds, so the grounds stay behind them if the layout changes.
    g.fillRoundedRectangle (backBar.getBounds().toFloat().withSize ((float) barWidth, (float) barHeight), 10.0f);
    g.fillRoundedRectangle (label.getBounds().toFloat(), 5.0f);
}

void ProgBar::inputAttemptWhenModal()
{
    HostKeyboard::keepModalDialogInFront();
}
