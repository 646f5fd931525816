/*
 * Polls the queue's post count on a timer and runs the callback once, however many posts came
 * since the last look.
 */
#include "EventQueueWatcher.h"

EventQueueWatcher::EventQueueWatcher (const ControllerEventQueue& queue, std::function<void()> onPosted)
    : events (queue), callback (std::move (onPosted))
{
}

EventQueueWatcher::~EventQueueWatcher()
{
    stopTimer();
}

void EventQueueWatcher::start (int intervalMs)
{
    seenPosts = events.postCount();
    startTimer (intervalMs);
}

void EventQueueWatcher::stop()
{
    stopTimer();
}

bool EventQueueWatcher::check()
{
    const auto posts = events.postCount();

    if (posts == seenPosts)
        return false;

    // Stored before the callback runs, so a post made during the callback is noticed at the next
    // look.
    seenPosts = posts;

    if (callback != nullptr)
        callback();

    return true;
}

void EventQueueWatcher::timerCallback()
{
    check();
}
