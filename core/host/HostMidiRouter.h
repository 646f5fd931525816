#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>

#include "HostMidiQueue.h"

class SynthPorts;

/** The host's MIDI in the block: passed on to the synthesizer, monitored back to the host, and
    shown in the editor; and the editor's and the synthesizer's MIDI bound for the host.

    Threads: `processHostMidi` runs on the audio thread and takes no lock, allocates nothing
    (after the first block) and makes no system call; the `add*` feeders run on the message
    thread and hand their messages over through `hostMidi`; the switches are read on any thread.
    Owns the queue to the host, the block's buffers and the pass-through switches.
*/
class HostMidiRouter
{
public:
    /** Posts a packed event code for the editor; called on the audio thread, must not wait. */
    using EventPoster = std::function<void (juce::uint32)>;

    HostMidiRouter (SynthPorts& ports, EventPoster postEvent);

    void processHostMidi (juce::MidiBuffer& hostBuffer, int numSamples, int rate);
    /** Whether the host's message may go on to the synthesizer and back to the host. */
    static bool passesThru (const juce::uint8* data, int size);

    /** Sets the switches as a newly opened instance starts with them. */
    void resetSwitches (bool synthInToHost, bool keyboardToHost);

    /** Posts the display event of one host message; SysEx and system messages show nothing. */
    void postHostMidiBytes (const juce::uint8* data, int size);

    void addController (int channel, int controller, int value);
    void addNoteOn (int channel, int note, int velocity);
    void addNoteOff (int channel, int note);
    void addProgramChange (int channel, int program);
    void addPitchBend (int channel, int value);
    void addChannelPressure (int channel, int pressure);
    void addAftertouch (int channel, int note, int pressure);

    /** The clock that stamps host MIDI for the host (not the output's times, which are on the
        devices' clock); a plain pointer so tests can stand in a clock of their own. */
    juce::uint32 (*millisecondCounter)() = &juce::Time::getMillisecondCounter;
    /** MIDI bound for the host, from the message thread to the next block. */
    HostMidiQueue hostMidi;
    /** When the last passed-through message is due at the synthesizer (audio thread only). */
    double lastThruDueMs = 0.0;
    std::atomic<bool> thruInToHost { false };
    std::atomic<bool> thruHostMonitor { false };
    std::atomic<bool> thruHostToOut { true };
    std::atomic<bool> thruKbcToHost { false };
    /** Host messages too long for the output to take (a SysEx beyond
        TimedMessageLane::largestMessageBytes), dropped whole rather than cut. */
    std::atomic<int> thruTooLong { 0 };

private:
    // The writers' messages the block takes over, and room for the host's own messages that
    // monitoring sends back, SysEx included.
    static constexpr size_t blockForHostBytes = (size_t) HostMidiQueue::largestTakeBytes + 8192;

    SynthPorts& ports;
    EventPoster postEvent;
    /** Storage the routing reuses block after block, so the audio thread never allocates: room
        for the longest message the output takes, reserved when the router is made. */
    juce::MidiBuffer thruBuffer;
    /** The block's MIDI for the host while it is spread over the block (audio thread only). */
    juce::MidiBuffer blockForHost;

    void passHostMessageToSynth (const juce::uint8* data, int size, int position, double nowMs, int delayMs, int rate);
    void spreadHostMidiOver (juce::MidiBuffer& hostBuffer, int numSamples);
    void queueForHost (const juce::MidiMessage& message);
};
