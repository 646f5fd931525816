#include "ClosingDeadline.h"

#include "FileStoreLock.h"

ClosingDeadline::ClosingDeadline (int waitMs)
    : wait (waitMs)
{
}

double ClosingDeadline::giveUpAt (double nowMs)
{
    const juce::ScopedLock hold (lock);

    if (nowMs - lastClosed > quietMs)
        windowEnd = nowMs + wait;

    // Counts as a close of the run from its start: closes on several threads at once share it.
    lastClosed = juce::jmax (lastClosed, nowMs);
    return windowEnd;
}

void ClosingDeadline::closed (double nowMs)
{
    const juce::ScopedLock hold (lock);
    lastClosed = juce::jmax (lastClosed, nowMs);
}

ClosingDeadline& ClosingDeadline::shared()
{
    static ClosingDeadline deadline (FileStoreLock::closingWaitMs);
    return deadline;
}
