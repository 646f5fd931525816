#include "SynthGestures.h"

#include <cmath>

SynthGestures::SynthGestures (int parameterSlots, Edge begin, Edge end, Clock clockToUse)
    : synthGestureOpen ((size_t) juce::jmax (0, parameterSlots), false),
      beginEdge (std::move (begin)),
      endEdge (std::move (end)),
      clock (clockToUse ? std::move (clockToUse) : Clock ([] { return juce::Time::getMillisecondCounterHiRes(); }))
{
}

SynthGestures::~SynthGestures()
{
    stopTimer();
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
    if (! isTimerRunning())
        startTimer (quietMs);
}

void SynthGestures::wake()
{
    const double quiet = clock() - lastValueMs;

    if (quiet < (double) quietMs)
    {
        startTimer (juce::jmax (1, (int) std::ceil ((double) quietMs - quiet)));
        return;
    }

    stopTimer();
    endAll();
}

void SynthGestures::endAll()
{
    const auto ending = std::move (synthGestureIndices);
    synthGestureIndices.clear();

    for (const int index : ending)
    {
        synthGestureOpen[(size_t) index] = false;
        endEdge (index);
    }
}
