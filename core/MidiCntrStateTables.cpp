/*
 * Hands parameter values and gesture starts and ends to the relays: each is appended to a list
 * before the change message, which is delivered later.
 */
#include "MidiCntrState.h"

//==================================================================================================
void MidiCntrState::relayParameter (int index, int value)
{
    if (! juce::isPositiveAndBelow (index, parameterSlots))
        return;

    // Scaled by the slot's maximum: 50 of 200 gives 0.25. A maximum of 0 gives 0, avoiding a
    // division by zero.
    const int top = tables.maximum[index];
    parameterRelay->values.add (top > 0 ? (float) value / (float) top : 0.0f);
    parameterRelay->indices.add (index);
    parameterRelay->sendChangeMessage();
}

void MidiCntrState::beginGesture (int index)
{
    gestureBeginRelay->gestureBegin.add (index);
    gestureBeginRelay->sendChangeMessage();
}

void MidiCntrState::endGesture (int index)
{
    gestureEndRelay->gestureEnd.add (index);
    gestureEndRelay->sendChangeMessage();
}

void MidiCntrState::beginSynthGesture (int index)
{
    synthGestures.valueArrived (index);
}
