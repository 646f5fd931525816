/*
 * Turns a stream of parameter values without release messages into gestures with a begin and an
 * end. valueArrived() notes the time, opens the parameter's gesture on its first value and starts
 * the timer; wake() compares that time with the quiet period and either sleeps on or ends all
 * gestures together. The flags and the index list describe the same open set and change together.
 */
#include "SynthGestures.h"

#include <cmath>

SynthGestures::SynthGestures (int parameterSlots, juce::Timer& wakeUp, Edge begin, Edge end, Clock clockToUse)
    : synthGestureOpen ((size_t) juce::jmax (0, parameterSlots), false),
      timer (wakeUp),
      beginEdge (std::move (begin)),
      endEdge (std::move (end)),
      clock (clockToUse ? std::move (clockToUse) : Clock ([] { return juce::Time::getMillisecondCounterHiRes(); }))
{
}

bool SynthGestures::isOpen (int index) const
{
    return juce::isPositiveAndBelow (index, (int) synthGestureOpen.size()) && synthGestureOpen[(size_t) index];
}

void SynthGestures::valueArrived (int index)
{
    if (! juce::isPositiveAndBelow (index, (int) synthGestureOpen.size()))
        return;

    lastValueMs = clock();

    if (! synthGestureOpen[(size_t) index])
    {
        synthGestureOpen[(size_t) index] = true;
        synthGestureIndices.push_back (index);
        beginEdge (index);
    }

    // A running timer is left alone: restarting it would make it fire early.
    if (! timer.isTimerRunning())
        timer.startTimer (quietMs);
}

void SynthGestures::wake()
{
    const double quiet = clock() - lastValueMs;

    if (quiet < (double) quietMs)
    {
        // Rounded up so as not to wake early: after 400.3 ms of quiet, 599.7 remain and the timer
        // gets 600.
        timer.startTimer (juce::jmax (1, (int) std::ceil ((double) quietMs - quiet)));
        return;
    }

    timer.stopTimer();
    endAll();
}

void SynthGestures::endAll()
{
    // Taken out first, so a value arriving from within endEdge adds to a fresh list, not the one
    // being walked.
    const auto ending = std::move (synthGestureIndices);
    synthGestureIndices.clear();

    for (const int index : ending)
    {
        synthGestureOpen[(size_t) index] = false;
        endEdge (index);
    }
}
