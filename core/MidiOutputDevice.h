#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** An open MIDI output. Callers serialise their calls (the output port holds a lock around each);
    sendBlockOfMessages may be called from the audio thread and must not block or allocate. */
class MidiOutputDevice
{
public:
    virtual ~MidiOutputDevice() = default;

    /** Sends at once, ahead of anything queued for later (SysEx goes this way); returns without
        waiting for the cable. */
    virtual void sendMessageNow (const juce::MidiMessage& message) = 0;

    /** Queues the buffer: an event at position p leaves at startMs + p * 1000 / samplesPerSecond,
        on the millisecond clock of juce::Time::getMillisecondCounterHiRes. */
    virtual void sendBlockOfMessages (const juce::MidiBuffer& buffer, double startMs, double samplesPerSecond) = 0;

    virtual void startBackgroundThread() = 0;
    virtual void stopBackgroundThread() = 0;
};
