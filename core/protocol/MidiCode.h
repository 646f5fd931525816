#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The 32-bit codes the controller queues for its listeners: short MIDI messages packed as
    ((kind + channel field) << 20) + data, and the controller's own events above them.

    A packed short message keeps its kind (0x80 .. 0xE0) and channel in bits 20 to 27 (channel 16
    written as field 0) and up to 14 data bits below: note and controller as number * 128 +
    value, pitch bend as its 14-bit value, program and pressure as one data byte. An event keeps
    its kind in the top byte (0x10 .. 0x19) and its own data below. Each form is encoded and
    decoded here, nowhere else. Pure functions; any thread. */
namespace MidiCode
{
constexpr juce::uint32 eventParameter = 0x10000000;          // data: (index << 8) + value
constexpr juce::uint32 eventReloaded = 0x11000000;
constexpr juce::uint32 eventOnline = 0x12000000;
constexpr juce::uint32 eventOffline = 0x13000000;
constexpr juce::uint32 eventTransferFinished = 0x16000000;
constexpr juce::uint32 eventTransferProgress = 0x17000000;   // data: (bank << 8) + program
constexpr juce::uint32 eventBankChanged = 0x19000000;

constexpr juce::uint32 packMidi (int kind, int channel, int data)
{
    const auto channelField = (juce::uint32) (channel & 0x0F);
    return (((juce::uint32) kind + channelField) << 20) + (juce::uint32) (data & 0x3FFF);
}

/** An event carrying two bytes of data, (high << 8) + low. */
constexpr juce::uint32 event (juce::uint32 kind, int high, int low)
{
    return kind + (juce::uint32) (((high & 0xFF) << 8) + (low & 0xFF));
}

/** The kind of any code with the channel left out: a packed message's kind shifted by 20 bits
    (packMidi (0x90, n, 0) for every channel n), or an event's kind. */
constexpr juce::uint32 kindOf (juce::uint32 code) { return code & 0xFF000000u; }

/** The packed form of a short message, or 0 for kinds that are never packed. */
juce::uint32 packMidiMessage (const juce::MidiMessage& message);
/** The same for a message's raw bytes, `size` of them; allocates nothing. */
juce::uint32 packMidiBytes (const juce::uint8* raw, int size);

constexpr int packedKind (juce::uint32 code) { return (int) ((code >> 20) & 0xF0); }   // 0x80 .. 0xE0

constexpr int packedChannel (juce::uint32 code)   // 1 .. 16
{
    const int field = (int) ((code >> 20) & 0x0F);
    return field == 0 ? 16 : field;
}

constexpr int packedData (juce::uint32 code) { return (int) (code & 0x3FFF); }   // bits 0 .. 13

/** A packed message's data as the two 7-bit bytes packMidi took as high * 128 + low: a note's
    or controller's number and value, a pitch bend's upper and lower seven bits. */
constexpr int packedHigh (juce::uint32 code) { return (packedData (code) >> 7) & 0x7F; }
constexpr int packedLow (juce::uint32 code) { return packedData (code) & 0x7F; }

/** An event's two data bytes as event() took them. */
constexpr int eventHigh (juce::uint32 code) { return (int) ((code >> 8) & 0xFF); }
constexpr int eventLow (juce::uint32 code) { return (int) (code & 0xFF); }
}
