#include "SwitchLED.h"

#include "editor/look/QuorixImages.h"

namespace
{
constexpr int ledRight = 20;
}

SwitchLED::SwitchLED (const juce::String& caption, float height)
    : text (caption), fontHeight (height), ledImage (QuorixImages::get ("led_strip.png"))
{
    setBounds (10, 10, 100, 15);
}

SwitchLED::~SwitchLED() = default;

void SwitchLED::mouseDown (const juce::MouseEvent& event)
{
    if (event.x >= ledRight)
        return;

    on = ! on;
    sendChangeMessage();
    repaint();
}

void SwitchLED::paint (juce::Graphics& g)
{
    // The lit frame is taken from x 15, one column into it; the picture is drawn that way.
    const int sourceX = on ? 15 : 0;
    g.drawImage (ledImage, 0, 5, 14, 9, sourceX, 0, 14, 9);

    g.setColour (juce::Colour (textColour));
    g.setFont (juce::Font ("Arial", fontHeight, juce::Font::plain));
    g.drawText (text, 20, 0, 140, 18, juce::Justification::centredLeft, true);
}
