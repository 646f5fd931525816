#pragma once

#include <juce_core/juce_core.h>

/** What a MIDI message is to the wire: how urgent it is, and which note it starts or ends.

    Plain functions on raw bytes, shared by the producers (which decide what a full lane may
    refuse) and the wire thread (which decides what goes first when the cable is busy). */
namespace WireMessage
{
/** In the order the wire serves them when several are due. */
enum class Urgency : juce::uint8
{
    clock,        // system real-time bytes and the song position: the synthesizer's tempo
    noteOff,      // note off, or note on with velocity 0: a lost one leaves a note hanging
    performance   // every other message: notes, controllers, pitch bend, SysEx
};

inline bool isRealTime (const juce::uint8* bytes, int size)
{
    return size == 1 && bytes[0] >= 0xF8;
}

inline bool isNoteOff (const juce::uint8* bytes, int size)
{
    const int kind = bytes[0] & 0xF0;
    return size == 3 && (kind == 0x80 || (kind == 0x90 && bytes[2] == 0));
}

inline bool isNoteOn (const juce::uint8* bytes, int size)
{
    return size == 3 && (bytes[0] & 0xF0) == 0x90 && bytes[2] != 0;
}

inline Urgency urgencyOf (const juce::uint8* bytes, int size)
{
    if (size <= 0)
        return Urgency::performance;

    if (isRealTime (bytes, size) || bytes[0] == 0xF2)
        return Urgency::clock;

    return isNoteOff (bytes, size) ? Urgency::noteOff : Urgency::performance;
}

/** 16 channels x 128 notes. */
constexpr int noteKeys = 16 * 128;

/** Channel and note of a note on or off, 0 .. noteKeys - 1. */
inline int noteKeyOf (const juce::uint8* bytes)
{
    return (bytes[0] & 0x0F) * 128 + (bytes[1] & 0x7F);
}
}
