#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

#include "MidiInputHolder.h"

/** The MIDI input from the synthesizer: packs short messages and collects SysEx on the MIDI
    thread; the controller takes them on the message thread. `inputLock` guards `queue`, `sysEx`
    and `completeSysEx` between the two. */
class MIDI_IN_Control : public juce::Component,
                        public juce::ChangeBroadcaster,
                        public juce::MidiInputCallback
{
public:
    /** Complete messages kept while the message thread does not take them; a whole bank
        receive fits several times over. */
    static constexpr int completeSysExKept = 1024;
    /** Longer than any dump the synthesizer sends, many times over; a longer collection is
        dropped, so a message that never ends cannot take the memory with it. */
    static constexpr int longestSysEx = 65536;

    MIDI_IN_Control() = default;
    ~MIDI_IN_Control() override;

    void openPort (int device);
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage (juce::MidiInput* source, const juce::uint8* data,
                                    int numBytes, double timestamp) override;

    /** The oldest complete SysEx message, taken out; empty while none is complete. */
    juce::Array<juce::uint8> takeSysEx();
    /** The queued codes, oldest first, taken out in one step. */
    juce::Array<juce::uint32> takeQueue();

    std::atomic<bool> isOpen { false };
    /** The message being collected: begins with F0 and has no F7 yet, or is empty. */
    juce::Array<juce::uint8> sysEx;
    /** Complete messages, oldest first, so that a second one arriving before the message
        thread takes the first does not replace it. */
    juce::Array<juce::Array<juce::uint8>> completeSysEx;
    juce::Array<juce::uint32> queue;
    /** The open input device; holds none while closed. */
    MidiInputHolder input;

private:
    void collectSysEx (const juce::uint8* data, int size);
    bool collecting() const;

    juce::CriticalSection inputLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDI_IN_Control)
};
