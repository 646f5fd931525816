#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

/** Listens to one broadcaster and records each delivered change message, with a value read from
    the sender at delivery (its change kind, say), as an owner would see it. */
class ChangeRecorder : public juce::ChangeListener
{
public:
    explicit ChangeRecorder (juce::ChangeBroadcaster& source, std::function<int()> readAtDelivery = {});
    ~ChangeRecorder() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Runs the message loop long enough to deliver every message already sent. */
    static void deliver();

    /** Delivers, then returns the values read at each delivery since the last call and forgets them. */
    std::vector<int> take();

    int deliveries = 0;
    std::vector<int> seen;

private:
    juce::ChangeBroadcaster& broadcaster;
    std::function<int()> read;
};
