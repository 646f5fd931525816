/*
 * Turns presses, drags and a repeating timer into a value in milliseconds. mouseDown picks one of
 * three zones: an end starts the timer, whose callbacks add step to value until mouseUp stops it,
 * while the track only arms mouseDrag. Both routes go through setValue, so they share its clamping
 * and its message to the owner.
 */
#include "RateSlider.h"

#include "editor/look/QuorixImages.h"

namespace
{
constexpr int sliderWidth = 200;
constexpr int sliderHeight = 18;
constexpr int endSize = 18;
constexpr juce::uint32 textColour = 0xfffff2ff;
}

RateSlider::RateSlider()
    : barPicture (QuorixImages::get ("slider_bar.png")),
      litPicture (QuorixImages::get ("slider_lit.png"))
{
    setSize (sliderWidth, sliderHeight);
}

RateSlider::~RateSlider()
{
    stopTimer();
}

int RateSlider::clamp (int n)
{
    return juce::jlimit (0, (int) maximum, n);
}

void RateSlider::setValue (int n)
{
    value = (float) clamp (n);
    repaint();
    sendChangeMessage();
}

void RateSlider::showValue (int n)
{
    value = (float) clamp (n);
    repaint();
}

//==============================================================================
void RateSlider::mouseDown (const juce::MouseEvent& event)
{
    leftLit = false;
    rightLit = false;
    dragging = false;

    if (event.x < trackLeft)
    {
        step = -1;
        leftLit = true;
        // The first step comes one interval later, so a press released sooner leaves the value as
        // it was.
        startTimer (repeatIntervalMs);
    }
    else if (event.x > trackRight)
    {
        step = 1;
        rightLit = true;
        startTimer (repeatIntervalMs);
    }
    else
    {
        dragging = true;
    }
}

void RateSlider::mouseDrag (const juce::MouseEvent& event)
{
    // A drag that began on an end is ignored, so the pointer may wander onto the track while that
    // end keeps repeating.
    if (! dragging)
        return;

    // Worked out in whole pixels times the range, so that the track's ends and middle land on
    // round values instead of just below them.
    setValue ((int) ((event.x - trackLeft) * (double) maximum / trackLength));
}

void RateSlider::mouseUp (const juce::MouseEvent&)
{
    leftLit = false;
    rightLit = false;
    stopTimer();
    repaint();
}

void RateSlider::timerCallback()
{
    setValue ((int) ((float) step + value));
}

//==============================================================================
void RateSlider::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.drawImage (barPicture, 0, 0, sliderWidth, sliderHeight, 0, 0, sliderWidth, sliderHeight);

    if (leftLit)
        g.drawImage (litPicture, 0, 0, endSize, endSize, 0, 0, endSize, endSize);

    if (rightLit)
        g.drawImage (litPicture, trackRight, 0, endSize, endSize, trackRight, 0, endSize, endSize);

    // Covering the track right of the value leaves the lit part showing the value.
    const int a = (int) (pixelsPerUnit * value);
    g.setColour (juce::Colours::black);
    // At 505 ms a is 82, so black covers x 100 to 181; at 1000 ms a equals trackLength and nothing
    // is covered.
    g.fillRect (trackLeft + a, 1, trackLength - a, 16);

    g.setColour (juce::Colour (textColour));
    g.setFont (juce::Font ("Arial", 13.0f, juce::Font::plain));
    g.drawText (juce::String ((int) value) + " ms", 28, 0, 140, sliderHeight, juce::Justification::centred, true);
}
