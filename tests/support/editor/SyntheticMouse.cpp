/*
 * Builds mouse events and calls the target's handlers directly, with no peer or dispatch between.
 * The position of the last press is kept for the whole file, not per component, and goes into each
 * later event as the place where the button went down. A test therefore presses before it drags or
 * releases, and a wheel movement happens where the last press was.
 */
#include "SyntheticMouse.h"

namespace
{
juce::Point<float> lastPress;
}

juce::MouseEvent SyntheticMouse::event (juce::Component& target, juce::Point<float> position,
                                        juce::ModifierKeys modifiers)
{
    const auto now = juce::Time::getCurrentTime();

    // The target is both the event's component and its originator, and each event reports a single
    // click. Press time and event time are the same, so no press has a length.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                             &target, &target, now, lastPress, now, 1, false);
}

juce::ModifierKeys SyntheticMouse::buttonModifiers (Button button)
{
    return juce::ModifierKeys (button == right ? juce::ModifierKeys::rightButtonModifier
                                               : juce::ModifierKeys::leftButtonModifier);
}

void SyntheticMouse::press (juce::Component& target, float x, float y, Button button)
{
    // Stored before the event is built, because event() reads it: a press at (10, 10) followed by
    // a drag to (15, 10) then gives the handler a distance of 5.
    lastPress = { x, y };
    target.mouseDown (event (target, { x, y }, buttonModifiers (button)));
}

void SyntheticMouse::drag (juce::Component& target, float x, float y)
{
    target.mouseDrag (event (target, { x, y }, buttonModifiers (left)));
}

void SyntheticMouse::release (juce::Component& target, float x, float y, Button button)
{
    // The framework's release carries the button that went up.
    target.mouseUp (event (target, { x, y }, buttonModifiers (button)));
}

void SyntheticMouse::move (juce::Component& target, float x, float y)
{
    target.mouseMove (event (target, { x, y }, {}));
}

void SyntheticMouse::wheel (juce::Component& target, float deltaY, float deltaX)
{
    juce::MouseWheelDetails details;
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;

    target.mouseWheelMove (event (target, lastPress, {}), details);
}
