#include "WheelCnt.h"

#include "core/controller/MidiCntrState.h"
#include "editor/look/QuorixImages.h"

namespace
{
// Held in single precision on purpose: 127 must land exactly on the last frame.
constexpr float frameFactor = 34.0f / 127.0f;

// The pitch wheel's 7-bit position is the upper half of the 14-bit bend.
constexpr int bendPerStep = 128;
}

WheelCnt::WheelCnt (MidiCntrState& controller, int initialValue, bool isPitchWheel)
    : state (controller),
      springBack (isPitchWheel),
      stripPicture (QuorixImages::get ("wheel_strip.png"))
{
    value = juce::jlimit (lowest, highest, (float) initialValue);
    frame = frameFor (value);
    applyScaledBounds();
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

WheelCnt::~WheelCnt() = default;

int WheelCnt::frameFor (float v)
{
    return (int) (v * frameFactor);
}

void WheelCnt::setValue (int n, bool sendIt)
{
    const float clamped = juce::jlimit (lowest, highest, (float) n);

    // Both hold whole numbers, so comparing them exactly is sound.
    if (clamped == value)
        return;

    value = clamped;
    frame = frameFor (value);

    if (sendIt)
        send ((int) value);

    repaint();
}

void WheelCnt::send (int n)
{
    if (springBack)
    {
        state.playPitchBend (state.ports.channel, n * bendPerStep);
        return;
    }

    state.sendModulation (state.ports.channel, n);
}

void WheelCnt::setPosition (int x)
{
    unscaledBounds.setX (x);
    setBounds (unscaledBounds);
}

void WheelCnt::setScale (float newScale)
{
    scale = newScale;
    applyScaledBounds();
}

void WheelCnt::applyScaledBounds()
{
    setBounds ((int) ((float) unscaledBounds.getX() * scale),
               (int) ((float) unscaledBounds.getY() * scale),
               (int) ((float) unscaledBounds.getWidth() * scale),
               (int) ((float) unscaledBounds.getHeight() * scale));
}

void WheelCnt::paint (juce::Graphics& g)
{
    g.setOpacity (1.0f);
    g.drawImage (stripPicture, 0, 0, (int) (31.0f * scale), (int) (112.0f * scale),
                 frame * framePitch, 0, frameWidth, frameHeight);
}

void WheelCnt::mouseDown (const juce::MouseEvent& event)
{
    pressY = event.getPosition().y;
    pressValue = (int) value;
}

void WheelCnt::mouseDrag (const juce::MouseEvent& event)
{
    // One step per pixel whatever the zoom, so the wheel feels the same at every size.
    const int n = pressValue + (pressY - event.getPosition().y);

    if (n != (int) value)
        setValue (n, true);
}

void WheelCnt::mouseUp (const juce::MouseEvent&)
{
    if (springBack)
        setValue (centreValue, true);
}

void WheelCnt::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY > 0.0f)
        setValue ((int) value + 1, true);
    else if (wheel.deltaY < 0.0f)
        setValue ((int) value - 1, true);
}
