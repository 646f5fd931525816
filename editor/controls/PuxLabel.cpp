/*
 * Draws one line of text over an optional fill and one-pixel border, reading its public fields
 * afresh at each paint. setup and direct writes to those fields request no repaint, so only
 * setText shows its change by itself. A press inside goes to the listeners as a change message.
 */
#include "PuxLabel.h"

PuxLabel::PuxLabel() = default;

PuxLabel::~PuxLabel() = default;

void PuxLabel::setup (const juce::String& newText, const juce::String& newFontName, float newFontHeight)
{
    text = newText;
    fontName = newFontName;
    fontHeight = newFontHeight;
    textColour = 0xffffffff;
    fontStyle = juce::Font::plain;
    justification = juce::Justification::centred;
}

void PuxLabel::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void PuxLabel::mouseDown (const juce::MouseEvent& event)
{
    if (event.x > 0 && event.x < getWidth() && event.y > 0 && event.y < getHeight())
        sendChangeMessage();
}

void PuxLabel::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds();

    // The modes ascend, so filledAndFramed (2) passes this test and the next, while filled (1)
    // passes only this one.
    if (frameMode >= filled)
    {
        g.setColour (juce::Colour (fillColour));
        g.fillRect (area);
    }

    if (frameMode >= filledAndFramed)
    {
        g.setColour (juce::Colour (frameColour));
        g.drawRect (area, 1);
    }

    // A label set up without a face still draws, in the default sans-serif one.
    const auto face = fontName.isNotEmpty() ? fontName : juce::Font::getDefaultSansSerifFontName();
    g.setColour (juce::Colour (textColour));
    g.setFont (juce::Font (face, fontHeight, fontStyle));
    g.drawText (text, area, justification, false);
}
