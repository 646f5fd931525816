/*
 * Keeps a tick and a pressed flag and picks one of three pictures from them, the pressed one
 * winning over the tick. The press flips the tick before it sends the change message, so listeners
 * read the new value; the release only restores the normal picture.
 */
#include "Check_But.h"

#include "editor/look/QuorixImages.h"

Check_But::Check_But()
    : uncheckedImage (QuorixImages::get ("check_off.png")),
      checkedImage (QuorixImages::get ("check_on.png")),
      pressedImage (QuorixImages::get ("check_pressed.png"))
{
    setSize (30, 30);
}

Check_But::~Check_But() = default;

void Check_But::setLabel (const juce::String& text, int y, int width, float height)
{
    label = text;
    labelColour = 0xffffffff;
    fontHeight = height;
    setBounds (20, y, width, 15);
}

void Check_But::paintLabel (juce::Graphics& g)
{
    g.setColour (juce::Colour (labelColour));
    g.setFont (juce::Font ("Arial", fontHeight, juce::Font::plain));
    // The position is in the parent's coordinates: a box at x 20 has its label at x 50.
    g.drawText (label, getX() + 30, getY(), 300, 15, juce::Justification::centredLeft, true);
}

void Check_But::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    ticked = ! ticked;
    repaint();
    sendChangeMessage();
}

void Check_But::mouseUp (const juce::MouseEvent&)
{
    pressed = false;
    repaint();
}

void Check_But::paint (juce::Graphics& g)
{
    const auto& picture = pressed ? pressedImage : (ticked ? checkedImage : uncheckedImage);
    g.drawImage (picture, 2, 2, 20, 11, 0, 0, 20, 11);
}
