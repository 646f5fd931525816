#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <vector>

#include "MidiOutputDevice.h"

/** A system MIDI output with a sending thread of its own.

    The framework's own timed sending allocates for every queued message, and the audio thread
    queues clock and pass-through messages here. So queued messages go through a fixed ring of
    bytes instead (one writer at a time, serialised by the caller; the sending thread reads), and
    the sending thread keeps them in time order and sends each when it is due. A message that does
    not fit into the ring is dropped, as a full MIDI line would drop it. */
class JuceMidiOutputDevice : public MidiOutputDevice,
                             private juce::Thread
{
public:
    static constexpr int ringBytes = 1 << 16;

    explicit JuceMidiOutputDevice (std::unique_ptr<juce::MidiOutput> device);
    ~JuceMidiOutputDevice() override;

    void sendMessageNow (const juce::MidiMessage& message) override;
    void sendBlockOfMessages (const juce::MidiBuffer& buffer, double startMs, double samplesPerSecond) override;
    void startBackgroundThread() override;
    void stopBackgroundThread() override;

private:
    struct Header
    {
        double dueMs;
        int size;
    };

    struct Pending
    {
        double dueMs;
        juce::MidiMessage message;
    };

    void run() override;
    bool push (const juce::uint8* bytes, int size, double dueMs);
    void readRing (void* destination, int size);
    void takeQueued();
    void sendDue();

    std::unique_ptr<juce::MidiOutput> output;
    juce::CriticalSection outputLock;   // the system device is not safe for two senders at once
    juce::AbstractFifo fifo { ringBytes };
    juce::HeapBlock<juce::uint8> ring;
    std::vector<Pending> pending;       // sending thread only, in time order
};
