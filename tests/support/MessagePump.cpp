/*
 * Blocks a test until something has happened or a time limit runs out. Two functions run the JUCE
 * message loop, so callbacks on this thread are delivered meanwhile; the other two only sleep and
 * poll, so what they wait for must come from other threads.
 */
#include "MessagePump.h"

#include <juce_events/juce_events.h>

bool pumpMessagesUntil (const std::function<bool()>& condition, int limitMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;

    while (! condition())
    {
        // One last check, since the condition may have come true during the final slice.
        if (juce::Time::getMillisecondCounter() > end)
            return condition();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    return true;
}

void pumpMessagesFor (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

bool waitUntil (const std::function<bool()>& condition, int limitMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return condition();

        juce::Thread::sleep (5);
    }

    return true;
}

bool waitUntilSteady (const std::function<size_t()>& count, int quietMs, int limitMs)
{
    const auto start = juce::Time::getMillisecondCounter();
    auto last = count();
    auto steadySince = start;

    while (juce::Time::getMillisecondCounter() - start < (juce::uint32) limitMs)
    {
        juce::Thread::sleep (5);
        const auto now = juce::Time::getMillisecondCounter();

        if (const auto latest = count(); latest != last)
        {
            // A change restarts the quiet period: with quietMs 100, a change seen at 40 ms puts
            // success at 140 ms or later.
            last = latest;
            steadySince = now;
        }
        else if (now - steadySince >= (juce::uint32) quietMs)
        {
            return true;
        }
    }

    return false;
}
