#include "ChangeRecorder.h"

ChangeRecorder::ChangeRecorder (juce::ChangeBroadcaster& source, std::function<int()> readAtDelivery)
    : broadcaster (source), read (std::move (readAtDelivery))
{
    broadcaster.addChangeListener (this);
}

ChangeRecorder::~ChangeRecorder()
{
    broadcaster.removeChangeListener (this);
}

void ChangeRecorder::changeListenerCallback (juce::ChangeBroadcaster*)
{
    ++deliveries;
    seen.push_back (read ? read() : 0);
}

void ChangeRecorder::deliver()
{
    // Messages already posted are dispatched at the loop's first turns; the margin is for slow
    // machines, and nothing here waits for a timer.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

std::vector<int> ChangeRecorder::take()
{
    deliver();
    auto result = seen;
    seen.clear();
    return result;
}
