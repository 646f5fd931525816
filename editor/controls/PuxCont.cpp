/*
 * Turns mouse input on a parameter control into reports for its owner, and draws the value the
 * owner sends back. A request goes into requestedValue with a changeKind beside it, while value
 * waits for setValue, so the picture follows the owner's answer and not the mouse. Ordinary
 * reports are posted and may merge; the edges of a gesture go through reportEdge and arrive before
 * it returns. A knob press or a toggle opens a gesture, the release starts a timer, and the timer
 * or the next left press closes it. setup comes first, since it sets the range and loads the
 * pictures.
 */
#include "PuxCont.h"

#include "editor/look/QuorixImages.h"

#include <cmath>

namespace
{
// setup's y is where the picture's artwork starts; the control's top edge lies above it.
constexpr int topOffset = 16;
constexpr int menuBoxHeight = 18;
constexpr int switchActiveRight = 25;
constexpr int centredSwitchActiveWidth = 20;
// A drag needs 15 pixels for a step when maxValue is below smallRangeLimit: a maximum of 14 gets
// the slow drag, 15 moves a step per pixel. Only the maximum is looked at, not the span.
constexpr int smallRangePixelsPerStep = 15;
constexpr int smallRangeLimit = 15;
constexpr int gestureEndDelayMs = 100;

constexpr int switchFrameWidth = 37;
constexpr int switchFrameHeight = 20;
// The lit frame starts at column 36 although a frame is 37 wide, so the two frames share one
// column of the strip.
constexpr int switchOnSourceX = 36;
constexpr juce::uint32 switchGlowColour = 0x33814141;

constexpr int knobSize = 47;
// Frames are 47 wide and start 49 apart, which leaves two unused columns between neighbours.
constexpr int knobFramePitch = 49;
constexpr int knobHalfOffset = 16;

constexpr juce::uint32 white = 0xffffffff;
constexpr juce::uint32 menuTextColour = 0xffb6fffd;
}

PuxCont::PuxCont() = default;

PuxCont::~PuxCont()
{
    stopTimer();
}

void PuxCont::setup (int newParamIndex, const juce::String& newLabel, int x, int y, int width, int height,
                     int newMinValue, int newMaxValue, int newStyle, int newDisplayCode)
{
    paramIndex = newParamIndex;
    label = newLabel;
    minValue = newMinValue;
    maxValue = newMaxValue;
    style = newStyle;
    displayCode = newDisplayCode;
    value = 0;

    // Position and size are kept unscaled, and each later scaling starts from them, so the
    // rounding of one scale is not carried into the next.
    unscaledBounds = { (float) x, (float) (y - topOffset), (float) width, (float) height };
    w = width;
    h = height;
    // The bounds are set at scale 1 whatever scale holds; setScale or setPosition applies the
    // factor afterwards.
    setBounds (x, y - topOffset, width, height);

    loadPictures();

    if (style == knobStyle)
    {
        knobFrame = 0;
        range = maxValue - minValue;
    }
}

void PuxCont::loadPictures()
{
    if (style == valueMenuStyle)
    {
        valueBoxImage = QuorixImages::get ("value_box.png");
        menuArrowImage = QuorixImages::get ("menu_arrow.png");
        valueGlassImage = QuorixImages::get ("value_glass.png");
    }
    else if (style == switchStyle || style == centredSwitchStyle)
    {
        switchImage = QuorixImages::get ("switch_strip.png");
    }
    else if (style == knobStyle)
    {
        knobBaseImage = QuorixImages::get ("knob_base.png");
        knobStripImage = QuorixImages::get ("knob_strip.png");
    }
}

void PuxCont::setValue (int newValue, const juce::String& newText)
{
    // Clamping comes before the comparison, so at a maximum of 127 a request to show 130 while 127
    // is shown counts as no change. jlimit needs minValue not to exceed maxValue.
    const int clamped = juce::jlimit (minValue, maxValue, newValue);

    if (clamped == value)
        return;

    value = clamped;

    if (style == knobStyle)
        knobFrame = knobFrameFor (value, minValue, maxValue);

    text = newText;
    repaint();
}

int PuxCont::knobFrameFor (int v, int low, int high)
{
    const int span = high - low;

    // A knob without a range has nothing to show but its start.
    if (span <= 0)
        return 0;

    // Spreads the range over 300 and divides by 5.35 per frame. For 64 in 0 to 127 that is 151.18
    // / 5.35 = 28.26, frame 28; the top gives 56.07, frame 56. The limits take effect just for
    // values outside the range.
    const double q = (300.0 - (span - (v - low)) * (300.0 / span)) / 5.35;
    return (int) std::nearbyint (juce::jlimit (0.0, 60.0, q));
}

void PuxCont::setScale (float newScale)
{
    scale = newScale;
    applyScaledBounds();
}

void PuxCont::setPosition (int x, int y)
{
    unscaledBounds.setPosition ((float) x, (float) (y - topOffset));
    applyScaledBounds();
}

void PuxCont::applyScaledBounds()
{
    setBounds ((int) (unscaledBounds.getX() * scale),
               (int) (unscaledBounds.getY() * scale),
               (int) (unscaledBounds.getWidth() * scale),
               (int) (unscaledBounds.getHeight() * scale));
}

//==============================================================================
void PuxCont::requestValue (int v)
{
    requestWithKind (v, valueRequested);
}

void PuxCont::requestValueByWheel (int v)
{
    requestWithKind (v, wheelStep);
}

void PuxCont::requestWithKind (int v, int kind)
{
    // Stored even when nothing is reported, so a report still waiting delivers the latest request.
    // Asking for 128 at a maximum and shown value of 127 is clamped to 127 and sends nothing.
    requestedValue = juce::jlimit (minValue, maxValue, v);

    if (requestedValue != value)
        report (kind);
}

// Any value other than 0 asks for 0. The gesture opened here stays open until mouseUp has started
// the timer and the end is reported.
void PuxCont::toggle()
{
    requestedValue = value == 0 ? 1 : 0;
    // The owner opens a gesture for a toggle.
    gestureOpen = true;
    reportEdge (toggled);
    setMouseCursor (juce::MouseCursor::NoCursor);
}

void PuxCont::report (int kind)
{
    changeKind = kind;
    sendChangeMessage();
}

// The waiting report has to go out before changeKind is overwritten; otherwise a pending
// valueRequested would reach the owner as a gesture edge and its value would be missed. The
// owner's listener runs inside this call, so callers set their own state first.
void PuxCont::reportEdge (int kind)
{
    dispatchPendingMessages();
    changeKind = kind;
    sendSynchronousChangeMessage();
}

void PuxCont::endGesture()
{
    // A framework timer repeats until stopped, and one end per gesture is wanted.
    stopTimer();

    if (! gestureOpen)
        return;

    // Cleared before the report, so that a call coming back in from the owner's listener finds no
    // gesture open and reports no second end.
    gestureOpen = false;
    reportEdge (gestureEnd);
}

void PuxCont::timerCallback()
{
    endGesture();
}

//==============================================================================
bool PuxCont::onSwitchArea (int x) const
{
    return (float) x < switchActiveRight * scale;
}

bool PuxCont::onCentredSwitchArea (int x) const
{
    // For w 60 at scale 1 the area starts after 20 and stops before 40, so x 21 to 39 toggles: the
    // middle of the picture, not all of it. The height is not tested.
    const int c = (w - centredSwitchActiveWidth) / 2;
    return c * scale < (float) x && (float) x < (c + centredSwitchActiveWidth) * scale;
}

void PuxCont::mouseDown (const juce::MouseEvent& event)
{
    // A right press stops a running drag and is reported, but leaves an open gesture and its timer
    // alone. mouseUp ignores the matching release in the same way.
    if (event.mods.isRightButtonDown())
    {
        dragging = false;
        report (rightPress);
        return;
    }

    // The last release's end, still waiting, comes before whatever this press begins.
    if (isTimerRunning())
        endGesture();

    pressX = event.x;
    pressY = event.y;

    // The press only arms the menu; it is asked for at the release, and only if that is also
    // within the top 18 unscaled rows.
    if (style == valueMenuStyle && (float) event.y < menuBoxHeight * scale)
        menuArmed = true;

    const bool onSwitch = (style == switchStyle && onSwitchArea (event.x))
                       || (style == centredSwitchStyle && onCentredSwitchArea (event.x));

    if (onSwitch)
    {
        toggle();
        return;
    }

    if (style == knobStyle)
    {
        // Set before the edge is reported, since the owner may act on this control while
        // reportEdge is still running.
        dragging = true;
        dragStartValue = value;
        gestureOpen = true;
        reportEdge (gestureBegin);
    }

    // The pointer would hide the knob being turned; it comes back at the release.
    if (style != valueMenuStyle)
        setMouseCursor (juce::MouseCursor::NoCursor);
}

void PuxCont::mouseDrag (const juce::MouseEvent& event)
{
    if (style != knobStyle || ! dragging)
        return;

    // Small ranges would race through their few values at one step per pixel.
    const int d = maxValue < smallRangeLimit ? smallRangePixelsPerStep : 1;
    // Measured from the press and not from the last event, so lost fractions do not add up. Right
    // and up both raise the value: with 15 pixels per step, a start of 4 moved 32 right and 20 up
    // asks for 4 + 2 + 1 = 7.
    requestValue (dragStartValue + (event.x - pressX) / d - (event.y - pressY) / d);
}

void PuxCont::mouseUp (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;

    if (style == valueMenuStyle && menuArmed && (float) event.y < menuBoxHeight * scale)
        report (valueMenuWanted);

    dragging = false;
    menuArmed = false;

    if (style != valueMenuStyle)
    {
        // A press on a switch's dead area began nothing, so it ends nothing.
        if (gestureOpen)
            startTimer (gestureEndDelayMs);

        setMouseCursor (juce::MouseCursor::NormalCursor);
    }
}

// The wheel moves one step however far it turned and opens no gesture. The step counts from the
// shown value, so two events before the owner's setValue both ask for the same number.
void PuxCont::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY > 0.0f)
        requestValueByWheel (value + 1);
    else if (wheel.deltaY < 0.0f)
        requestValueByWheel (value - 1);
}

//==============================================================================
juce::Rectangle<int> PuxCont::scaled (int x, int y, int width, int height) const
{
    return { (int) (x * scale), (int) (y * scale), (int) (width * scale), (int) (height * scale) };
}

void PuxCont::paint (juce::Graphics& g)
{
    if (style == valueMenuStyle)
        paintValueMenu (g);
    else if (style == switchStyle)
        paintSwitch (g);
    else if (style == knobStyle)
        paintKnob (g);
    else if (style == centredSwitchStyle)
        paintCentredSwitch (g);
}

void PuxCont::drawText (juce::Graphics& g, const juce::String& s, juce::uint32 colour, float height,
                        juce::Rectangle<int> area, juce::Justification justification)
{
    g.setColour (juce::Colour (colour));
    g.setFont (juce::Font ("Arial", height * scale, juce::Font::plain));
    g.drawText (s, area, justification);
}

void PuxCont::paintValueMenu (juce::Graphics& g)
{
    // Drawn 200 wide whatever the control's width, so a narrower control cuts the picture off
    // instead of squeezing it. The arrow, the glass and the texts are laid over it in that order.
    g.drawImage (valueBoxImage, scaled (0, 0, 200, menuBoxHeight).toFloat());
    g.drawImage (menuArrowImage, scaled (w - 14, 0, 14, menuBoxHeight).toFloat());

    const auto glass = scaled (0, 0, w, menuBoxHeight);
    g.drawImage (valueGlassImage, glass.getX(), glass.getY(), glass.getWidth(), glass.getHeight(), 0, 0, 100, 17);

    drawText (g, text, menuTextColour, 12.0f, scaled (4, 0, w, 20), juce::Justification::centred);
    // The area has the control's full height but starts 10 rows down, which puts the label's
    // centre at 10 + h / 2: row 30 for h 40.
    drawText (g, label, white, 12.0f, scaled (0, 10, w, h), juce::Justification::centred);
}

void PuxCont::drawSwitchFrame (juce::Graphics& g, juce::Rectangle<int> area)
{
    const int sourceX = value == 1 ? switchOnSourceX : 0;
    g.drawImage (switchImage, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                 sourceX, 0, switchFrameWidth, switchFrameHeight);
}

void PuxCont::paintSwitch (juce::Graphics& g)
{
    // A value other than 0 or 1 gets no switch picture, just the label.
    if (value == 0 || value == 1)
        drawSwitchFrame (g, scaled (0, 0, switchFrameWidth, switchFrameHeight));

    if (value == 1)
    {
        g.setColour (juce::Colour (switchGlowColour));
        g.fillEllipse (scaled (0, 0, switchFrameWidth, switchFrameHeight).toFloat());
    }

    drawText (g, label, white, 12.0f, scaled (36, 0, w, h), juce::Justification::topLeft);
}

void PuxCont::paintKnob (juce::Graphics& g)
{
    // The picture starts 16 left of the middle, not half its own width: at w 80 it covers x 24 to
    // 71.
    const int kx = w / 2 - knobHalfOffset;
    const auto area = scaled (kx, 0, knobSize, knobSize);

    g.drawImage (knobBaseImage, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0, knobSize, knobSize);
    // The strip lies over the base, and the frame picks the source column: frame 28 starts at 49 *
    // 28 = 1372.
    g.drawImage (knobStripImage, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                 knobFramePitch * knobFrame, 0, knobSize, knobSize);

    // Both areas are as tall as the control and differ only in their start, so the value's text is
    // centred 12 unscaled rows above the label.
    drawText (g, text, white, 11.0f, scaled (0, 9, w, h), juce::Justification::centred);
    drawText (g, label, white, 12.0f, scaled (0, 21, w, h), juce::Justification::centred);
}

void PuxCont::paintCentredSwitch (juce::Graphics& g)
{
    // For w 60 the picture starts at 11, the whole part of 23 / 2.
    const int cx = (w - switchFrameWidth) / 2;

    if (value == 0 || value == 1)
        drawSwitchFrame (g, scaled (cx, 0, switchFrameWidth, switchFrameHeight));

    if (value == 1)
    {
        g.setColour (juce::Colour (switchGlowColour));
        g.fillEllipse (scaled (cx, 0, 36, switchFrameHeight).toFloat());
    }

    drawText (g, label, white, 12.0f, scaled (0, 10, w, h), juce::Justification::centred);
}
