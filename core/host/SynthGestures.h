#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

/** The host gestures that values from the synthesizer open. The synthesizer says nothing of a
    knob being let go, so its first value of a parameter opens a gesture and every open one ends
    together once `quietMs` have passed without a value.

    It runs no timer of its own: it is woken by its owner's timer (the controller's), which it
    starts and stops, and whose callback calls wake(). The end is measured from the last value
    by the clock, not left to a restarted timer: the framework's timer counts from its own last
    wake-up, so a timer restarted by a later value fires up to a tenth of a second early. Each
    wake-up that comes before the quiet time is over sleeps again for the rest of it.

    Message thread only. The owner stops the timer (stop()) before this or the owner goes; the
    timer must outlive this object's use of it. */
class SynthGestures
{
public:
    static constexpr int quietMs = 1000;

    using Edge = std::function<void (int index)>;
    using Clock = std::function<double()>;

    /** `wakeUp` is the timer that calls wake(); `begin` and `end` pass a gesture's edges on;
        `clock` gives milliseconds (by default the framework's high-resolution counter). */
    SynthGestures (int parameterSlots, juce::Timer& wakeUp, Edge begin, Edge end, Clock clock = {});

    /** A value of the parameter at `index` has arrived: its gesture opens unless it is open. */
    void valueArrived (int index);

    bool isOpen (int index) const;
    bool isWaiting() const { return timer.isTimerRunning(); }
    int waitMs() const { return timer.getTimerInterval(); }

    /** Stops waiting: no gesture ends after this (for the owner's shut-down). */
    void stop() { timer.stopTimer(); }

    /** What the timer does when it wakes: ends every gesture when the quiet time is over, else
        sleeps for the rest of it. */
    void wake();

    /** One flag per parameter slot: its gesture is open. */
    std::vector<bool> synthGestureOpen;
    /** The parameters whose gesture is open, in the order they opened. */
    std::vector<int> synthGestureIndices;

private:
    void endAll();

    juce::Timer& timer;
    Edge beginEdge;
    Edge endEdge;
    Clock clock;
    double lastValueMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE (SynthGestures)
};
