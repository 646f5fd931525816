/*
 * Checks the SysEx messages exchanged with the synthesizer: requests going out, and program, edit
 * buffer and globals dumps read back. A frame is F0, two identifying bytes, a command, the content
 * and F7. Dumps are written from a record and read back to the same record. Reading a dump goes by
 * its length, while commandOf and isDumpOf also look at the header, so the two answer different
 * questions.
 */
#include <gtest/gtest.h>

#include "core/model/DSI_Program.h"
#include "core/protocol/SysExFrame.h"
#include "tests/support/synth/RecordFixtures.h"

namespace
{
using Bytes = juce::Array<juce::uint8>;
}

TEST (SysExFrame, RequestsAreFramedAndAnythingElseIsNone)
{
    struct Case { int command, bank, program; Bytes expected; };
    // Bank and program go into the program request alone: the edit buffer row passes 3 and 127 and
    // neither appears. A command that is no request gives an empty message.
    const Case cases[] = {
        { SysExFrame::requestProgram, 3, 127, { 0xF0, 0x01, 0x29, 0x05, 3, 127, 0xF7 } },
        { SysExFrame::requestEditBuffer, 3, 127, { 0xF0, 0x01, 0x29, 0x06, 0xF7 } },
        { SysExFrame::requestGlobals, 0, 0, { 0xF0, 0x01, 0x29, 0x0E, 0xF7 } },
        { SysExFrame::programDump, 0, 0, {} },
        { 100, 0, 0, {} },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (SysExFrame::request (c.command, c.bank, c.program), c.expected) << c.command;

        if (! c.expected.isEmpty())
        {
            EXPECT_EQ (SysExFrame::commandOf (c.expected), c.command);
        }
    }
}

TEST (SysExFrame, BothDumpsReadBackTheirRecordAndSlot)
{
    const auto record = RecordFixtures::patterned (7, 5, 0xFF);

    const auto toSlot = SysExFrame::programDumpOf (2, 99, record);
    ASSERT_EQ (toSlot.size(), SysExFrame::programDumpSize);
    // A dump to a slot has bank and program between the command and the record, so its record
    // starts two bytes later than in an edit buffer dump.
    EXPECT_EQ (Bytes (toSlot.getRawDataPointer(), 6), (Bytes { 0xF0, 0x01, 0x29, 0x02, 2, 99 }));
    EXPECT_EQ (toSlot.getLast(), 0xF7);

    const auto program = SysExFrame::readDump (toSlot);
    ASSERT_TRUE (program.has_value());
    EXPECT_TRUE (program->toSlot);
    EXPECT_EQ (program->bank, 2);
    EXPECT_EQ (program->program, 99);
    EXPECT_EQ (program->record, record);
    EXPECT_TRUE (SysExFrame::isDumpOf (toSlot, SysExFrame::programDump));

    const auto edit = SysExFrame::editBufferDumpOf (record);
    ASSERT_EQ (edit.size(), SysExFrame::editBufferDumpSize);
    EXPECT_EQ (Bytes (edit.getRawDataPointer(), 4), (Bytes { 0xF0, 0x01, 0x29, 0x03 }));
    EXPECT_EQ (edit.getLast(), 0xF7);

    const auto buffer = SysExFrame::readDump (edit);
    ASSERT_TRUE (buffer.has_value());
    // An edit buffer dump names no slot, so toSlot must be looked at before bank and program are
    // used.
    EXPECT_FALSE (buffer->toSlot);
    EXPECT_EQ (buffer->record, record);
    EXPECT_TRUE (SysExFrame::isDumpOf (edit, SysExFrame::editBufferDump));
    EXPECT_FALSE (SysExFrame::isDumpOf (edit, SysExFrame::programDump));

    // Between F0 and F7 each byte must stay below 0x80; a higher one would count as a status byte
    // and cut the message short.
    for (int i = 1; i < edit.size() - 1; ++i)
        ASSERT_LT (edit[i], 0x80) << "byte " << i;
}

TEST (SysExFrame, DumpsAreKnownByLengthAndOtherLengthsAreNone)
{
    for (const int size : { 0, 4, 297, 299, 301 })
    {
        Bytes message;
        message.insertMultiple (0, 0, size);
        EXPECT_FALSE (SysExFrame::readDump (message).has_value()) << size;
        EXPECT_EQ (SysExFrame::packedStartFor (size), -1) << size;
    }

    // Another device's dump of the right length is still read; its commands are not ours.
    auto other = SysExFrame::editBufferDumpOf (RecordFixtures::patterned (1, 3, 0x7F));
    // Byte 2 is part of the identifying header. readDump still accepts the changed message, so a
    // caller that must have this synthesizer's own dump needs isDumpOf or commandOf as well.
    other.set (2, 0x27);
    EXPECT_TRUE (SysExFrame::readDump (other).has_value());
    EXPECT_EQ (SysExFrame::commandOf (other), -1);
    EXPECT_FALSE (SysExFrame::isDumpOf (other, SysExFrame::editBufferDump));
}

TEST (SysExFrame, GlobalsAreReadFromNibblePairsUpToTheEnd)
{
    // Each value comes as two bytes, lower nibble first: 0x03, 0x01 is 3 + 1 * 16 = 0x13. The F7
    // ends the reading and is not part of a pair.
    EXPECT_EQ (SysExFrame::readGlobals ({ 0xF0, 0x01, 0x29, 0x0F, 0x03, 0x01, 0x0A, 0x00, 0x0F, 0x0F, 0xF7 }),
               (Bytes { 0x13, 0x0A, 0xFF }));
    EXPECT_EQ (SysExFrame::readGlobals ({ 0xF0, 0x01, 0x29, 0x0F, 0xF7 }), Bytes());
}
