/*
 * Runs a given task on each timer tick, skipping an empty one, and stops the timer on destruction.
 */
#include "AutosaveTimer.h"

AutosaveTimer::AutosaveTimer (std::function<void()> taskToRun)
    : task (std::move (taskToRun))
{
}

AutosaveTimer::~AutosaveTimer()
{
    stopTimer();
}

void AutosaveTimer::start (int intervalMs)
{
    startTimer (intervalMs);
}

void AutosaveTimer::stop()
{
    stopTimer();
}

void AutosaveTimer::timerCallback()
{
    if (task)
        task();
}
