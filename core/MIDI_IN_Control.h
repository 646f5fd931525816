#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The MIDI input from the synthesizer: packs short messages and collects SysEx on the MIDI
    thread; the controller takes them on the message thread. */
class MIDI_IN_Control : public juce::Component,
                        public juce::ChangeBroadcaster,
                        public juce::MidiInputCallback
{
public:
    MIDI_IN_Control() = default;
    ~MIDI_IN_Control() override = default;

    void openPort (int device);
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage (juce::MidiInput* source, const juce::uint8* data,
                                    int numBytes, double timestamp) override;

    /** A complete collected SysEx, taken out; empty while none is complete. */
    juce::Array<juce::uint8> takeSysEx();
    /** The queued codes, oldest first, taken out in one step. */
    juce::Array<juce::uint32> takeQueue();

    std::atomic<bool> isOpen { false };
    juce::Array<juce::uint8> sysEx;
    juce::Array<juce::uint32> queue;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDI_IN_Control)
};
