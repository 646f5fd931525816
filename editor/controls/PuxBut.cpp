/*
 * Draws a captioned button in several looks and reports its use to the owner through one kind of
 * message. A click arrives by one of two routes: the component's own mouseDown, or buttonClicked
 * from a framework button placed inside it. The caption follows the same split: paint draws it for
 * the styles without an inner button, paintOverChildren for those with one. setStyleAndBounds has
 * to run before the button is shown, because it loads the check-box pictures and makes the inner
 * button.
 */
#include "PuxBut.h"

#include "editor/desktop/KeyboardFocusPolicy.h"
#include "editor/look/QuorixImages.h"

namespace
{
// The last x, counted from the left edge, at which a press on a check box is taken. The caption
// starts at the same 25, so pressing the words does nothing.
constexpr int checkBoxPictureRight = 25;
}

PuxBut::PuxBut (const juce::String& caption, int identifier, int buttonStyle)
    : text (caption), buttonId (identifier), style (buttonStyle)
{
}

// The inner button is null for check-box and flat styles, and for the others until
// setStyleAndBounds has run.
PuxBut::~PuxBut()
{
    if (innerButton != nullptr)
        innerButton->removeListener (this);
}

// Safe to repeat: the inner button is made once and afterwards just recoloured and resized. It is
// sized from width and height even when applyBounds is false, so the caller must pass the size it
// gives the button itself. Colours an owner has changed in the style's fields are set back.
void PuxBut::setStyleAndBounds (int x, int y, int width, int height, bool applyBounds)
{
    applyStyleColours();

    if (style == checkBoxStyle)
    {
        uncheckedImage = QuorixImages::get ("check_small_off.png");
        checkedImage = QuorixImages::get ("check_small_on.png");
    }

    if (hasInnerButton())
        placeInnerButton (width, height);

    if (applyBounds)
        setBounds (x, y, width, height);
}

void PuxBut::applyStyleColours()
{
    // These two styles are painted by this class and need the full set of colours. The styles
    // below get just a caption font and colour, since their surface is the inner button's; an
    // unlisted style keeps the field defaults.
    if (style == checkBoxStyle || style == flatStyle)
    {
        fontHeight = 13.0f;
        textColour = 0xffffffff;
        pressedTextColour = style == checkBoxStyle ? 0xfff0f0f0 : 0xffffffff;
        fillColour = 0xff202d31;
        pressedFillColour = 0xff040405;
        highlightColour = 0xff000000;
        shadowColour = 0xff000000;
        return;
    }

    if (style == toolBarStyle || style == tabStyle)
    {
        fontHeight = 12.0f;
        textColour = 0xff000000;
        return;
    }

    if (style == dialogStyle)
    {
        fontHeight = 13.0f;
        textColour = 0xffffffff;
    }
}

void PuxBut::placeInnerButton (int width, int height)
{
    if (innerButton == nullptr)
    {
        innerButton = std::make_unique<juce::TextButton>();
        innerButton->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        innerButton->addListener (this);
        // A framework button keeps the keyboard after a click and fires again at Return.
        KeyboardFocusPolicy::neverTakeKeys (*innerButton);
        addAndMakeVisible (*innerButton);
    }

    // The inner button overhangs its owner, which clips it: only its middle part shows, and the
    // dialog style leaves its owner's two bottom rows uncovered.
    if (style == dialogStyle)
    {
        innerButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff5a6163));
        innerButton->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff000000));
        // With height 20 the inner button spans y -5 to 18, so rows 18 and 19 remain the owner's
        // and a press there reaches mouseDown.
        innerButton->setBounds (0, -5, width, height + 3);
    }
    else
    {
        innerButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0xffababab));
        innerButton->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff8b4916));
        // With height 20 it spans y -3 to 23: three rows are cut off at the top and three at the
        // bottom, and none is left uncovered.
        innerButton->setBounds (0, -3, width, height + 6);
    }
}

//==============================================================================
void PuxBut::mouseDown (const juce::MouseEvent& event)
{
    if (ignoresOwnMouse())
        return;

    if (style == checkBoxStyle && event.x > checkBoxPictureRight)
        return;

    // Set before the message is sent, because the owner reads the fields at delivery, which comes
    // later from the message loop.
    pressed = true;
    sendChangeMessage();
    repaint();
}

void PuxBut::mouseUp (const juce::MouseEvent&)
{
    if (ignoresOwnMouse())
        return;

    // Only the release of a press that was taken toggles: a press right of the picture was
    // never reported, so toggling at its release would leave the owner out of step.
    const bool wasPressed = pressed;
    // Cleared for every style that handles its own mouse. Where the release happens is not tested,
    // so a check box pressed on its picture and released elsewhere still toggles.
    pressed = false;
    repaint();

    if (style == checkBoxStyle && wasPressed)
    {
        ticked = ! ticked;
        repaint();
    }
}

void PuxBut::buttonClicked (juce::Button* button)
{
    if (button != nullptr && button == innerButton.get())
        sendChangeMessage();
}

//==============================================================================
juce::Font PuxBut::captionFont() const
{
    return juce::Font ("Arial", fontHeight, juce::Font::plain);
}

void PuxBut::paint (juce::Graphics& g)
{
    // The inner button covers these styles, and a caption drawn here would lie beneath it;
    // paintOverChildren draws it instead.
    if (style > 100)
        return;

    // A ticked flat button stays drawn as pushed in. mouseUp flips ticked for check boxes alone,
    // so for a flat button the flag is the owner's to set and clear.
    if (style == checkBoxStyle)
        paintCheckBox (g);
    else if (pressed || ticked)
        paintFlatPressed (g);
    else
        paintFlatReleased (g);
}

void PuxBut::paintCheckBox (juce::Graphics& g)
{
    const auto& picture = ticked ? checkedImage : uncheckedImage;
    g.drawImage (picture, 2, 5, 15, 11, 0, 0, 15, 11);

    g.setColour (juce::Colour (textColour));
    g.setFont (captionFont());
    g.drawText (text, 25, 1, getWidth(), getHeight(), juce::Justification::left);
}

void PuxBut::paintFlatReleased (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    g.setColour (juce::Colour (fillColour));
    g.fillRoundedRectangle (1.0f, 1.0f, (float) (w - 2), (float) (h - 2), 1.0f);

    g.setColour (juce::Colour (textColour));
    g.setFont (captionFont());
    g.drawText (text, 0, 0, w, h, juce::Justification::centred);

    drawEdges (g, highlightColour, shadowColour);
}

void PuxBut::paintFlatPressed (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    g.setColour (juce::Colour (pressedFillColour));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 4.0f);

    drawEdges (g, shadowColour, highlightColour);

    // One pixel right of and below the released place, so the caption looks pushed in.
    g.setColour (juce::Colour (pressedTextColour));
    g.setFont (captionFont());
    g.drawText (text, 1, 1, w, h, juce::Justification::centred);
}

// Draws a one-pixel frame that leaves out the four corner pixels: at width 10 the top line covers
// x 1 to 8. The released look passes the highlight for the top and left, the pressed look passes
// the shadow there. applyStyleColours makes both black, so the swap shows only after an owner has
// given them different colours.
void PuxBut::drawEdges (juce::Graphics& g, juce::uint32 topLeftColour, juce::uint32 bottomRightColour)
{
    const int w = getWidth();
    const int h = getHeight();

    g.setColour (juce::Colour (topLeftColour));
    g.drawHorizontalLine (0, 1.0f, (float) (w - 1));
    g.drawVerticalLine (0, 1.0f, (float) (h - 1));

    g.setColour (juce::Colour (bottomRightColour));
    g.drawHorizontalLine (h - 1, 1.0f, (float) (w - 1));
    g.drawVerticalLine (w - 1, 1.0f, (float) (h - 1));
}

// Runs after the children have been painted, which puts the caption on top of the inner button.
// The test is the same one as in hasInnerButton.
void PuxBut::paintOverChildren (juce::Graphics& g)
{
    if (style < toolBarStyle)
        return;

    const int w = getWidth();
    const int h = getHeight();

    g.setColour (juce::Colour (textColour));
    g.setFont (captionFont());
    g.drawText (text, 0, 0, w, h, juce::Justification::centred, false);

    if (style == toolBarStyle)
    {
        g.setColour (juce::Colours::black);
        // The line is centred on the bottom border, so its upper half falls inside the component
        // and the rest is clipped.
        g.drawLine (0.0f, (float) h, (float) w, (float) h);
    }
}
