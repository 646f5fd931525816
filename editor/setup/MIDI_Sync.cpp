/*
 * Shows the delay in use at the current sample rate and turns slider moves into edits of a local
 * copy of the delay list. Data comes in through setLatency, which fills the copy, the rate text
 * and the slider. It goes out when changeListenerCallback writes the slider's value into the copy
 * and broadcasts, after which a listener can read the public fields.
 */
#include "MIDI_Sync.h"

namespace
{
// The position in this table is the sample-rate index that also picks the delay, so a changed
// order would show delays under the wrong rate.
const int sampleRates[] = { 44100, 48000, 88200, 96000, 176400, 192000 };

constexpr juce::uint32 textColour = 0xfff3f3f3;
}

MIDI_Sync::MIDI_Sync()
{
    rateLabel.setup ({}, "Arial", 12.0f);
    rateLabel.frameMode = PuxLabel::filledAndFramed;
    rateLabel.fillColour = 0xff282828;
    rateLabel.frameColour = 0xff575757;
    rateLabel.setBounds (76, 30, 60, 14);
    rateLabel.addChangeListener (this);
    addAndMakeVisible (rateLabel);

    delayLabel.setText ("Delay:", juce::dontSendNotification);
    delayLabel.setFont (juce::Font ("Arial", 12.0f, juce::Font::plain));
    delayLabel.setJustificationType (juce::Justification::centredLeft);
    delayLabel.setEditable (false, false, false);
    delayLabel.setColour (juce::Label::textColourId, juce::Colour (textColour));
    delayLabel.setBounds (26, 48, 150, 24);
    addAndMakeVisible (delayLabel);

    delaySlider.setBounds (76, 50, 200, 18);
    delaySlider.addChangeListener (this);
    addAndMakeVisible (delaySlider);

    setSize (400, 200);
}

MIDI_Sync::~MIDI_Sync()
{
    delaySlider.removeChangeListener (this);
    rateLabel.removeChangeListener (this);
}

juce::String MIDI_Sync::sampleRateName (int index)
{
    if (! juce::isPositiveAndBelow (index, (int) std::size (sampleRates)))
        return {};

    return juce::String (sampleRates[index]) + " Hz";
}

void MIDI_Sync::setLatency (int newBufferRange, int newSampleRateIndex, const juce::Array<int>& newDelays)
{
    bufferRange = newBufferRange;
    sampleRateIndex = newSampleRateIndex;
    delays = newDelays;

    rateLabel.setText (sampleRateName (sampleRateIndex));
    // juce::Array gives 0 for an index outside it, so a rate without a stored delay shows 0.
    delaySlider.showValue (delays[sampleRateIndex]);
}

void MIDI_Sync::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Messages from rateLabel end here too, and a negative index has no delay to edit.
    if (source != &delaySlider || sampleRateIndex < 0)
        return;

    // A short array is padded rather than appended to, so that the delay lands at the index the
    // controller reads for this sample rate.
    while (delays.size() < sampleRateIndex)
        delays.add (0);

    // With index 3 and one stored delay, the loop pads to three entries and set, given the index
    // just past the end, appends the fourth.
    delays.set (sampleRateIndex, (int) delaySlider.value);
    sendChangeMessage();
}

void MIDI_Sync::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (textColour));
    g.setFont (juce::Font ("Arial", 12.0f, juce::Font::plain));
    g.drawSingleLineText ("Latency settings:", 20, 14);
    g.drawSingleLineText ("S.Rate: ", 30, 41);
}
