#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

#include "CablePacer.h"
#include "MidiDeviceSeam.h"
#include "NrpnTrimmer.h"
#include "ParameterLane.h"

/** One MIDI output device as every plug-in instance that sends to it shares it: the synthesizer
    behind it hears one stream, so what it already has (the NRPN trimming) and what the cable can
    carry belong here, not to an instance.

    Two lanes lead to the device. Timed messages (clock, notes, pass-through, program selection)
    go straight on at their due times and are only counted against the cable. Parameter changes
    wait in a lane where a newer value replaces an older one, and leave one form at a time, in
    order, when they are due and the cable has room, trimmed against what has gone before them
    on the wire. The caller's thread sends a form itself when it finds the cable free and nobody
    else sending; otherwise the port's own thread sends it within a millisecond or so.

    Every time is on the clock of juce::Time::getMillisecondCounterHiRes; a time that is no
    number means now. Nothing on the sending side allocates or waits longer than a hand-over. */
class SharedMidiOutput : private juce::Thread
{
public:
    /** Device `index` (0-based) of the devices in use, opened once and shared while any port
        holds it; null when it cannot be opened. */
    static std::shared_ptr<SharedMidiOutput> open (int index);

    SharedMidiOutput (std::shared_ptr<MidiDeviceSeam> seam, std::unique_ptr<MidiOutputDevice> device);
    ~SharedMidiOutput() override;

    /** The buffer's positions are samples at `samplesPerSecond`, counted from `startMs`. */
    void sendBlockAt (const juce::MidiBuffer& buffer, double startMs, double samplesPerSecond);
    /** At once, on the caller's thread. */
    void sendMessageNow (const juce::MidiMessage& message);
    /** Waits its turn in the parameter lane; false when the lane had no room for it. */
    bool sendParameter (const ParameterChange& change);

    /** Parameter changes not yet handed to the device. */
    int parametersWaiting() const;
    /** Parameter changes the lane had no room for, since the port was opened. */
    int parametersRefused() const { return refused.load(); }

    static double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

private:
    void run() override;
    /** Sends what is due and fits the cable; call with `senderLock` held. */
    void sendDueParameters();
    void handOver (const juce::uint8* bytes, int size, double atMs);

    const std::shared_ptr<MidiDeviceSeam> seam;   // keeps the registry's key alive
    std::unique_ptr<MidiOutputDevice> device;
    juce::CriticalSection deviceLock;   // each hand-over to the device
    juce::CriticalSection senderLock;   // one parameter sender at a time: trimming and pacing
    ParameterLane lane;
    NrpnTrimmer trimmer;                // under senderLock
    CablePacer cable;                   // under senderLock
    juce::MidiBuffer form;              // under senderLock, storage kept
    std::atomic<int> timedBytes { 0 };  // counted by every sender, entered by the parameter sender
    std::atomic<int> refused { 0 };
    std::atomic<bool> handingOver { false };   // a change taken from the lane, not yet handed over
};
