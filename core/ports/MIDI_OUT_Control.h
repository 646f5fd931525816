#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

#include "SharedMidiOutput.h"

/** The MIDI output to the synthesizer. Every send does nothing while the port is closed.

    The device is shared with every other instance that opened it (SharedMidiOutput), whose
    wire thread alone writes to it. Sends only hand messages over:
    - `sendBlockAt` and `sendDelayed` from one thread at a time, the audio thread: wait-free;
    - `sendParameter` from any thread: wait-free;
    - everything else from threads that may wait (the message thread, the MIDI input thread).
    The message thread may reopen the port meanwhile: senders find the device through an atomic
    pointer, and a reopen waits until no sender holds the old one. */
class MIDI_OUT_Control : public juce::Component
{
public:
    /** `channel` is the instance's MIDI channel, for the SysEx that concern it (null: channel 1). */
    explicit MIDI_OUT_Control (const std::atomic<int>* channel = nullptr);
    ~MIDI_OUT_Control() override;

    /** Closes the open device, then opens device `device` (1-based); 0 or less leaves it closed.
        Closing the last port on a device leaves the synthesizer silent and returns within about
        250 ms whatever is queued (SharedMidiOutput). */
    void openPort (int device);
    /** One controller message, now. */
    void sendController (int channel, int controller, int value);
    /** A program change on its own: selects a program, as `sendProgramSelection` does. */
    void sendProgramChange (int channel, int program);
    /** Bank select (controller 32) and program change: in order with SysEx, after the parameter
        forms offered before it, of which it drops those of its channel (the new program replaces
        them). */
    void sendProgramSelection (int channel, int bank, int program);
    /** One complete message, F0 through F7 with only data bytes between, in order with program
        selections; anything else is refused. An edit-buffer dump replaces the sound as a program
        selection does. */
    void sendSysEx (const juce::Array<juce::uint8>& bytes);
    /** A keyboard controller's message, sent now unless it is one of the NRPN controllers. */
    void forwardFromController (const juce::MidiMessage& message);
    /** One short message at once. */
    void sendShortNow (const juce::MidiMessage& message);
    /** Positions are milliseconds from now; callers put their messages at position 0. */
    void sendNow (const juce::MidiBuffer& buffer);
    /** Audio thread: positions are samples at `sampleRate`, counted from now plus the delay. */
    void sendDelayed (const juce::MidiBuffer& buffer, int delayMs, double sampleRate);
    /** Audio thread: positions are samples at `sampleRate`, counted from `startMs`. */
    void sendBlockAt (const juce::MidiBuffer& buffer, double startMs, double sampleRate);
    /** Any thread: a parameter's NRPN form, paced, the latest value winning while it waits. */
    void sendParameter (const ParameterChange& change);
    /** Waits until what was handed over so far has been written; false after `timeoutMs`. */
    bool waitUntilWritten (int timeoutMs);

    std::atomic<bool> isOpen { false };

    struct Connection
    {
        std::shared_ptr<SharedMidiOutput> output;
        TimedMessageLane* lane = nullptr;
    };
    /** The open device and the lane this instance sends on; none while closed. */
    std::atomic<Connection*> output { nullptr };

private:
    /** Calls `use` with the open device's connection; nothing while the port is closed. */
    template <typename Use>
    void withConnection (Use&& use) const
    {
        users.fetch_add (1);

        if (auto* open = output.load())
            use (*open);

        users.fetch_sub (1);
    }

    void close();
    void sendOrdered (MidiRecord::Kind kind, int channel, const juce::uint8* bytes, int size);
    int instanceChannel() const;

    const std::atomic<int>* const channelOfInstance;
    mutable std::atomic<int> users { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDI_OUT_Control)
};
