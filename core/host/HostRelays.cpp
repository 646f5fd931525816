/*
 * Appends parameter values and gesture indices to the relay arrays and announces each with a
 * change message; gestures from synthGestures come back through the same begin and end methods.
 */
#include "HostRelays.h"

#include <utility>

HostRelays::HostRelays (int parameterSlots, MaximumOf maximum, juce::Timer& gestureTimer)
    : synthGestures (parameterSlots, gestureTimer, [this] (int index) { beginGesture (index); },
                     [this] (int index) { endGesture (index); }),
      slots (parameterSlots),
      maximumOf (std::move (maximum))
{
}

void HostRelays::relayParameter (int index, int value)
{
    if (! juce::isPositiveAndBelow (index, slots))
        return;

    // A value of 32 with a maximum of 128 is relayed as 0.25; a maximum of zero or less gives 0
    // instead of a division by zero.
    const int top = maximumOf (index);
    parameterRelay->values.add (top > 0 ? (float) value / (float) top : 0.0f);
    // Both arrays grow together, so a value and its index share the same position.
    parameterRelay->indices.add (index);
    parameterRelay->sendChangeMessage();
}

void HostRelays::beginGesture (int index)
{
    gestureBeginRelay->gestureBegin.add (index);
    gestureBeginRelay->sendChangeMessage();
}

void HostRelays::endGesture (int index)
{
    gestureEndRelay->gestureEnd.add (index);
    gestureEndRelay->sendChangeMessage();
}

void HostRelays::beginSynthGesture (int index)
{
    synthGestures.valueArrived (index);
}
