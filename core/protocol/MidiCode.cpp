/*
 * Reduces raw channel messages to one integer each, with 0 meaning "not packed", a value no packed
 * message can have.
 */
#include "MidiCode.h"

juce::uint32 MidiCode::packMidiMessage (const juce::MidiMessage& message)
{
    return packMidiBytes (message.getRawData(), message.getRawDataSize());
}

juce::uint32 MidiCode::packMidiBytes (const juce::uint8* raw, int size)
{
    if (size < 2 || raw[0] < 0x80 || raw[0] >= 0xF0)
        return 0;

    const int kind = raw[0] & 0xF0;
    const int channelNumber = (raw[0] & 0x0F) + 1;
    const int data1 = raw[1] & 0x7F;
    const int data2 = size > 2 ? (raw[2] & 0x7F) : 0;

    switch (kind)
    {
        // Velocity 0 becomes a note off, and release velocity is dropped, so 90 3C 00 and 80 3C 40
        // give the same code.
        case 0x90: return data2 == 0 ? packMidi (0x80, channelNumber, data1)
                                     : packMidi (0x90, channelNumber, data1 * 128 + data2);
        case 0x80: return packMidi (0x80, channelNumber, data1);
        case 0xA0:
        case 0xB0: return packMidi (kind, channelNumber, data1 * 128 + data2);
        // Pitch bend sends its low byte first: E0 00 40 gives 64 * 128 + 0 = 8192.
        case 0xE0: return packMidi (0xE0, channelNumber, data2 * 128 + data1);
        case 0xC0:
        case 0xD0: return packMidi (kind, channelNumber, data1);
        default:   return 0;
    }
}
