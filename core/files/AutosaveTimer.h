#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Calls its task now and then on the message thread, so that changes reach their files soon
    after they are made and a crash or a killed host loses little. The task decides whether
    there is anything to write; the owner's final write at destruction must not rely on this
    timer (hosts may destroy a plug-in on a thread of their own). */
class AutosaveTimer : private juce::Timer
{
public:
    explicit AutosaveTimer (std::function<void()> task);
    ~AutosaveTimer() override;

    void start (int intervalMs);
    void stop();
    bool isRunning() const { return isTimerRunning(); }

private:
    void timerCallback() override;

    std::function<void()> task;
};
