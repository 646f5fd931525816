#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The MIDI output to the synthesizer. Every send does nothing while the port is closed. */
class MIDI_OUT_Control : public juce::Component
{
public:
    MIDI_OUT_Control() = default;
    ~MIDI_OUT_Control() override = default;

    void openPort (int device);
    void sendController (int channel, int controller, int value);
    void sendProgramChange (int channel, int program);
    void sendSysEx (const juce::Array<juce::uint8>& bytes);
    void forwardFromController (const juce::MidiMessage& message);
    void sendNow (const juce::MidiBuffer& buffer);
    void sendDelayed (const juce::MidiBuffer& buffer, int delayMs, double sampleRate);
    /** The buffer's positions are samples at `sampleRate`, counted from `startMs`. */
    void sendBlockAt (const juce::MidiBuffer& buffer, double startMs, double sampleRate);

    std::atomic<bool> isOpen { false };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDI_OUT_Control)
};
