#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

#include "SharedMidiOutput.h"

/** The MIDI output to the synthesizer. Every send does nothing while the port is closed.

    The device is shared with every other instance that opened it (SharedMidiOutput), which
    paces parameter changes to the cable and trims their NRPN forms in wire order.

    Sends come from the message thread, the host's parameter thread, the MIDI input thread (the
    keyboard controller's forwarding) and the audio thread, while the message thread may reopen
    the port: `deviceLock` is held for each send and for swapping the device, never while a
    device is opened or closed, so a reopen keeps the audio thread waiting only for a swap. */
class MIDI_OUT_Control : public juce::Component
{
public:
    MIDI_OUT_Control() = default;
    ~MIDI_OUT_Control() override;

    /** Closes the open device, then opens device `device` (1-based); 0 or less leaves it closed. */
    void openPort (int device);
    void sendController (int channel, int controller, int value);
    void sendProgramChange (int channel, int program);
    /** One complete message, F0 through F7 with only data bytes between, sent synchronously;
        anything else is refused. */
    void sendSysEx (const juce::Array<juce::uint8>& bytes);
    /** A keyboard controller's message, sent now unless it is one of the NRPN controllers. */
    void forwardFromController (const juce::MidiMessage& message);
    /** One short message at once (as a one-message buffer through sendNow). */
    void sendShortNow (const juce::MidiMessage& message);
    /** Positions are milliseconds from now; callers put their messages at position 0. */
    void sendNow (const juce::MidiBuffer& buffer);
    void sendDelayed (const juce::MidiBuffer& buffer, int delayMs, double sampleRate);
    /** The buffer's positions are samples at `sampleRate`, counted from `startMs`. */
    void sendBlockAt (const juce::MidiBuffer& buffer, double startMs, double sampleRate);
    /** A parameter's NRPN form, paced, the latest value winning while it waits; never allocates. */
    void sendParameter (const ParameterChange& change);
    /** Parameter changes of every instance on this device that have not left yet. */
    int parametersWaiting() const;

    std::atomic<bool> isOpen { false };

private:
    void close();

    mutable juce::CriticalSection deviceLock;
    std::shared_ptr<SharedMidiOutput> output;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDI_OUT_Control)
};
