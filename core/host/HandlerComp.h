#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A relay queue from the controller to the processor: written and drained on the message thread,
    announced with a change message so several writes are drained by one callback. */
class HandlerComp : public juce::Component,
                    public juce::ChangeBroadcaster
{
public:
    HandlerComp() = default;

    juce::Array<int> gestureBegin;
    juce::Array<int> gestureEnd;
    juce::Array<float> values;
    juce::Array<int> indices;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HandlerComp)
};
