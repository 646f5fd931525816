#include "ChangeRecorder.h"

#include "MessagePump.h"

#include <atomic>
#include <memory>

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
    // The message queue keeps its order, so a marker posted now runs after every message already
    // posted, however slow the machine. A second round catches messages that the first round's
    // deliveries posted in turn (a button's click arriving as a command message, say).
    for (int round = 0; round < 2; ++round)
    {
        auto reached = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([reached] { *reached = true; });
        pumpMessagesUntil ([reached] { return reached->load(); });
    }

    pumpMessagesFor (10);
}

std::vector<int> ChangeRecorder::take()
{
    deliver();
    auto result = seen;
    seen.clear();
    return result;
}
