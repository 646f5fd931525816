/*
 * Checks the 32-bit codes that stand for short MIDI messages and for the program's own events. A
 * message carries its kind and channel above bit 20 and fourteen data bits at the bottom; an event
 * carries its kind in the top byte and two eight-bit fields below. The tests pack from JUCE
 * messages, from raw bytes and from separate fields, then read the parts back. They also hold the
 * two families apart, so one integer can carry either.
 */
#include <gtest/gtest.h>

#include "core/protocol/MidiCode.h"

TEST (MidiCode, ShortMessagesPackWithTheirKindChannelAndData)
{
    // The bare content of a SysEx message; JUCE adds the F0 and F7 around it.
    const juce::uint8 request[] = { 0x01, 0x29, 0x0E };
    struct Case { juce::MidiMessage message; juce::uint32 code; };
    // The data is the first byte times 128 plus the second: note 60 at velocity 100 gives 7780.
    // Note offs are the exception: the note sits in the low seven bits and the release velocity,
    // 40 here, is dropped, so a note on with velocity 0 and a true note off on the same key and
    // channel share a code. Clock and SysEx have no code and give 0.
    const Case cases[] = {
        { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), (0x91u << 20) + 60 * 128 + 100 },
        { juce::MidiMessage::noteOn (2, 60, (juce::uint8) 0), (0x82u << 20) + 60 },        // a note-off
        { juce::MidiMessage::noteOff (3, 61, (juce::uint8) 40), (0x83u << 20) + 61 },
        { juce::MidiMessage::pitchWheel (1, 0x40 * 128 + 5), (0xE1u << 20) + 0x40 * 128 + 5 },
        { juce::MidiMessage::channelPressureChange (1, 90), (0xD1u << 20) + 90 },
        { juce::MidiMessage::aftertouchChange (4, 60, 50), (0xA4u << 20) + 60 * 128 + 50 },
        { juce::MidiMessage::programChange (5, 7), (0xC5u << 20) + 7 },
        { juce::MidiMessage::controllerEvent (16, 7, 99), (0xB0u << 20) + 7 * 128 + 99 },  // channel 16 is field 0
        { juce::MidiMessage::midiClock(), 0u },
        { juce::MidiMessage::createSysExMessage (request, 3), 0u },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (MidiCode::packMidiMessage (c.message), c.code) << c.message.getDescription();
        // The raw bytes must give the same code as the JUCE message, or a comparison between codes
        // from the two paths would fail.
        EXPECT_EQ (MidiCode::packMidiBytes (c.message.getRawData(), c.message.getRawDataSize()), c.code)
            << c.message.getDescription();
    }
}

TEST (MidiCode, PackedCodesReadBackAndShareTheirKindWithEveryChannel)
{
    struct Case { int kind, channel, data; };
    // Channel 16 is stored as field 0 and must read back as 16, not 0.
    const Case cases[] = { { 0x80, 1, 60 }, { 0x90, 9, 60 * 128 + 1 }, { 0xB0, 16, 7 * 128 + 99 }, { 0xE0, 2, 16383 } };

    for (const auto& c : cases)
    {
        const auto code = MidiCode::packMidi (c.kind, c.channel, c.data);
        EXPECT_EQ (MidiCode::packedKind (code), c.kind);
        EXPECT_EQ (MidiCode::packedChannel (code), c.channel);
        EXPECT_EQ (MidiCode::packedData (code), c.data);
        // kindOf clears channel and data but leaves the kind in place, so its result compares with
        // a code packed for channel 0 and data 0, not with a bare status such as 0x90.
        EXPECT_EQ (MidiCode::kindOf (code), MidiCode::packMidi (c.kind, 0, 0));
    }
}

TEST (MidiCode, EventsKeepTheirKindApartFromEveryMessage)
{
    const juce::uint32 events[] = { MidiCode::eventParameter, MidiCode::eventReloaded, MidiCode::eventOnline,
                                    MidiCode::eventOffline, MidiCode::eventTransferFinished,
                                    MidiCode::eventTransferProgress, MidiCode::eventBankChanged };

    for (const auto kind : events)
    {
        // Both fields at their largest: neither may carry into the kind above them.
        const auto code = MidiCode::event (kind, 255, 255);
        EXPECT_EQ (MidiCode::kindOf (code), kind);
        // The largest packed message is 0x0EF03FFF, below the first event kind at 0x10000000, so a
        // plain comparison separates events from messages.
        EXPECT_GT (code, MidiCode::packMidi (0xE0, 15, 16383)) << "above every packed message";
    }

    // An event's fields are eight bits wide, so the first is multiplied by 256, not by 128 as in a
    // message: 5 and 100 add 1380 to the kind.
    EXPECT_EQ (MidiCode::event (MidiCode::eventParameter, 5, 100), 0x10000000u + 5 * 256 + 100);
    EXPECT_EQ (MidiCode::event (MidiCode::eventTransferProgress, 3, 127), 0x17000000u + 3 * 256 + 127);
}

TEST (MidiCode, EveryCodeDecodesToWhatEncodedIt)
{
    struct Message { int kind, channel, high, low; };
    // Pairs such as 0 with 60 and 127 with 0 would show a bit leaking from one seven-bit half into
    // the other.
    const Message messages[] = { { 0x80, 1, 0, 60 }, { 0x90, 16, 60, 127 }, { 0xA0, 3, 127, 0 },
                                 { 0xB0, 10, 7, 99 }, { 0xE0, 2, 0x7F, 0x7F }, { 0xE0, 9, 0x40, 0 } };

    for (const auto& m : messages)
    {
        const auto code = MidiCode::packMidi (m.kind, m.channel, m.high * 128 + m.low);
        SCOPED_TRACE (juce::String::toHexString ((int) code).toStdString());
        EXPECT_EQ (MidiCode::kindOf (code), MidiCode::packMidi (m.kind, 0, 0));
        EXPECT_EQ (MidiCode::packedKind (code), m.kind);
        EXPECT_EQ (MidiCode::packedChannel (code), m.channel);
        EXPECT_EQ (MidiCode::packedHigh (code), m.high);
        EXPECT_EQ (MidiCode::packedLow (code), m.low);
    }

    struct Event { juce::uint32 kind; int high, low; };
    // 184, 255 and 128 upwards need the eighth bit, which a message's data halves do not have.
    const Event events[] = { { MidiCode::eventParameter, 0, 0 }, { MidiCode::eventParameter, 184, 255 },
                             { MidiCode::eventTransferProgress, 7, 127 }, { MidiCode::eventReloaded, 0, 0 },
                             { MidiCode::eventBankChanged, 255, 1 } };

    for (const auto& e : events)
    {
        const auto code = MidiCode::event (e.kind, e.high, e.low);
        SCOPED_TRACE (juce::String::toHexString ((int) code).toStdString());
        EXPECT_EQ (MidiCode::kindOf (code), e.kind);
        EXPECT_EQ (MidiCode::eventHigh (code), e.high);
        EXPECT_EQ (MidiCode::eventLow (code), e.low);
    }
}

TEST (MidiCode, ShortMessagesDecodeBackToTheirBytes)
{
    struct Case { juce::uint8 status, data1, data2; int high, low; };
    // Pitch bend sends its lower seven bits first, so its bytes change places: 0x12, 0x40 becomes
    // 0x40 * 128 + 0x12 = 8210. Note offs would not fit this table, as their note is packed into
    // the low half.
    const Case cases[] = {
        { 0x91, 60, 100, 60, 100 },   // note and velocity
        { 0xB5, 7, 99, 7, 99 },       // controller and value
        { 0xA2, 61, 5, 61, 5 },       // key pressure
        { 0xE3, 0x12, 0x40, 0x40, 0x12 },   // pitch bend: its upper seven bits high
    };

    for (const auto& c : cases)
    {
        const juce::uint8 raw[] = { c.status, c.data1, c.data2 };
        const auto code = MidiCode::packMidiBytes (raw, 3);
        SCOPED_TRACE (juce::String::toHexString ((int) code).toStdString());
        EXPECT_EQ (MidiCode::packedKind (code), c.status & 0xF0);
        // The status byte counts channels from 0 and packedChannel from 1: 0x91 is channel 2.
        EXPECT_EQ (MidiCode::packedChannel (code), (c.status & 0x0F) + 1);
        EXPECT_EQ (MidiCode::packedHigh (code), c.high);
        EXPECT_EQ (MidiCode::packedLow (code), c.low);
    }
}
