#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

#include "HandlerComp.h"
#include "SynthGestures.h"

/** The controller's way to the host: parameter values and edit gestures, relayed to the
    processor, and the notices the host program slots wait to show.

    Thread: the message thread writes and drains the relays; `pendingHostNotices` is handed to
    the editor on the message thread. Owns the three relay queues, the gestures the
    synthesizer's own edits open, and the pending notices; the timer that ends those gestures is
    the owner's.
*/
class HostRelays
{
public:
    /** The largest value of parameter slot `index`, for scaling to the host's 0 .. 1. */
    using MaximumOf = std::function<int (int)>;

    /** `gestureTimer` is the owner's timer that ends the synthesizer's gestures: its callback
        calls `synthGestures.wake()`. */
    HostRelays (int parameterSlots, MaximumOf maximumOf, juce::Timer& gestureTimer);

    void relayParameter (int index, int value);
    void beginGesture (int index);
    void endGesture (int index);
    /** A value arrived from the synthesizer's panel: a gesture opens until its edits settle. */
    void beginSynthGesture (int index);
    void stop() { synthGestures.stop(); }

    std::unique_ptr<HandlerComp> parameterRelay = std::make_unique<HandlerComp>();
    std::unique_ptr<HandlerComp> gestureEndRelay = std::make_unique<HandlerComp>();
    std::unique_ptr<HandlerComp> gestureBeginRelay = std::make_unique<HandlerComp>();
    SynthGestures synthGestures;
    juce::Array<juce::uint8> pendingHostNotices;

private:
    const int slots;
    MaximumOf maximumOf;
};
