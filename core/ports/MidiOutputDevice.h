#pragma once

#include <juce_core/juce_core.h>

/** An open MIDI output. Only the output's wire thread writes to it (SharedMidiOutput). */
class MidiOutputDevice
{
public:
    virtual ~MidiOutputDevice() = default;

    /** Hands one whole message to the port now; false when the port refused it. May take as
        long as the system needs to take the message. */
    virtual bool writeNow (const juce::uint8* bytes, int size) = 0;

    /** Whether a MIDI cable (31,250 baud) drains the port, so that what is written must be paced
        to it; a port with nothing slower behind it takes everything at once. */
    virtual bool drainsIntoCable() const { return true; }

    /** Whether a SysEx may be handed over in pieces (the first beginning with F0, the last ending
        with F7, none shorter than four bytes) with real-time bytes written between them. */
    virtual bool takesSysExInPieces() const { return true; }
};
