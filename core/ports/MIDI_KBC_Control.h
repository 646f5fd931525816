#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

#include "MidiInputHolder.h"

class MIDI_OUT_Control;

/** The keyboard-controller input: forwards playing messages to the synthesizer at once on the
    MIDI thread, then queues them for the controller. `queueLock` guards `queue`. */
class MIDI_KBC_Control : public juce::Component,
                         public juce::ChangeBroadcaster,
                         public juce::MidiInputCallback
{
public:
    explicit MIDI_KBC_Control (MIDI_OUT_Control* output) : forwardTo (output) {}
    ~MIDI_KBC_Control() override;

    void openPort (int device);
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int, double) override {}

    juce::Array<juce::uint32> takeQueue();

    std::atomic<bool> isOpen { false };
    juce::Array<juce::uint32> queue;
    MIDI_OUT_Control* forwardTo = nullptr;
    /** The open input device; holds none while closed. */
    MidiInputHolder input;

private:
    juce::CriticalSection queueLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDI_KBC_Control)
};
