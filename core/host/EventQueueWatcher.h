#pragma once

#include <juce_events/juce_events.h>

#include <functional>

#include "ControllerEventQueue.h"

/** Looks at the controller's event queue on a message-thread timer and calls back when anything
    was posted since the last look, whichever thread posted it.

    Posts made before `start` do not count: what waited in the queue before the watcher started
    is handed over together with the next post, as a listener registered at that moment would
    see it. */
class EventQueueWatcher : private juce::Timer
{
public:
    EventQueueWatcher (const ControllerEventQueue& queue, std::function<void()> onPosted);
    ~EventQueueWatcher() override;

    void start (int intervalMs);
    void stop();

    /** One look now, as the timer takes it; true when the callback ran. */
    bool check();

private:
    void timerCallback() override;

    const ControllerEventQueue& events;
    std::function<void()> callback;
    juce::uint32 seenPosts = 0;

    JUCE_DECLARE_NON_COPYABLE (EventQueueWatcher)
};
