#include "MessagePump.h"

#include <juce_events/juce_events.h>

// The framework's own step of its message loop (Linux and Windows): the plug-in is built without
// modal loops, so the framework offers no loop that returns after a while; the tests run this
// one step at a time instead.
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
/** Delivers the messages that arrive within `ms`, then returns. */
void runMessageLoopFor (int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, ms);

    do
    {
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    while (juce::Time::getMillisecondCounter() < end);
}
}

bool pumpMessagesUntil (const std::function<bool()>& condition, int limitMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return condition();

        runMessageLoopFor (2);
    }

    return true;
}

void pumpMessagesFor (int ms)
{
    runMessageLoopFor (ms);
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
