#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/** One parameter change bound for the synthesizer as an NRPN form. */
struct ParameterChange
{
    int channel = 1;        // 1 .. 16
    int nrpn = 0;           // 0 .. 16383
    int value = 0;          // 0 .. 16383
    double dueMs = 0.0;     // on the clock of juce::Time::getMillisecondCounterHiRes
    /** Send all four controllers whatever the synthesizer already has. */
    bool fullForm = false;
};

/** Parameter changes waiting for the cable, oldest first, at most one per parameter.

    A change for a parameter that is already waiting replaces the waiting value in its place in
    line (the latest value wins, and it goes no later than the older one was due), so the line
    never holds more entries than there are parameters and a flood of automation cannot push
    anything else out. Any thread may offer, also the audio thread: the spin lock is held only
    for a look along the line, and nothing allocates. */
class ParameterLane
{
public:
    /** More than every parameter of every channel a port's instances use. */
    static constexpr int capacity = 1024;

    /** False only when a parameter that is not waiting yet finds the line full. */
    bool offer (const ParameterChange& change);

    /** Takes the oldest change when it is due at `nowMs` (a due time that is no number is due now). */
    bool takeDue (double nowMs, ParameterChange& change);

    int size() const { return waiting.load(); }
    bool isEmpty() const { return size() == 0; }
    void clear();

private:
    static bool isDue (const ParameterChange& change, double nowMs) { return ! (change.dueMs > nowMs); }

    mutable juce::SpinLock lock;
    std::array<ParameterChange, capacity> line {};
    int head = 0;
    int count = 0;
    std::atomic<int> waiting { 0 };
};
