/*
 * Hands each host call on to the processor with the slot number, and cuts names and texts to the
 * length the host asks for.
 */
#include "QuorixParameter.h"

#include "QuorixAudioProcessor.h"

QuorixParameter::QuorixParameter (QuorixAudioProcessor& owner, int slotIndex)
    : processor (owner), slot (slotIndex)
{
}

float QuorixParameter::getValue() const
{
    return processor.parameterValue (slot);
}

void QuorixParameter::setValue (float newValue)
{
    processor.setParameterValue (slot, newValue);
}

float QuorixParameter::getDefaultValue() const
{
    return 0.0f;
}

juce::String QuorixParameter::getName (int maximumStringLength) const
{
    return processor.parameterName (slot).substring (0, maximumStringLength);
}

bool QuorixParameter::isAutomatable() const
{
    return processor.isParameterAutomatable (slot);
}

bool QuorixParameter::isMetaParameter() const
{
    return processor.isMetaParameter (slot);
}

juce::String QuorixParameter::getLabel() const
{
    return {};
}

juce::String QuorixParameter::getText (float value, int maximumStringLength) const
{
    return processor.parameterText (slot, value).substring (0, maximumStringLength);
}

juce::String QuorixParameter::getCurrentValueAsText() const
{
    return processor.currentParameterText (slot);
}

float QuorixParameter::getValueForText (const juce::String& text) const
{
    // The text is read as a whole number and divided by the slot's maximum: with a maximum of 127,
    // "64" gives about 0.504 and "200" is limited to 1. Text that does not begin with a number
    // reads as 0, and a maximum of 0 gives 0 instead of a division by zero.
    const int top = processor.state.tables.maximum[slot];
    return top > 0 ? juce::jlimit (0.0f, 1.0f, (float) text.getIntValue() / (float) top) : 0.0f;
}
