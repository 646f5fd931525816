/*
 * Checks how DSI_Program keeps a 256-byte record and turns it into SysEx and back. Packing puts a
 * header byte with the top bits in front of each group of up to seven record bytes, which makes
 * 293 bytes, or 298 with the frame around them. The tests fix the packed layout, the round trip,
 * the lengths that are accepted and the rules for names. The last one covers a different use of
 * the same object, in which its data holds collected dumps instead of a record.
 */
#include <gtest/gtest.h>

#include "core/model/DSI_Program.h"
#include "core/protocol/SysExFrame.h"
#include "tests/support/synth/RecordFixtures.h"

namespace
{
using Bytes = juce::Array<juce::uint8>;
using RecordFixtures::programDump;

// Asks byteAt for each index in turn and keeps the low eight bits of the result.
Bytes recordOf (std::function<int (int)> byteAt)
{
    Bytes record;
    for (int i = 0; i < DSI_Program::recordSize; ++i)
        record.add ((juce::uint8) byteAt (i));
    return record;
}

}

TEST (ProgramRecord, InitialProgramIsTheEmbeddedRecordNamedUntitled)
{
    // The constructor alone fills in the initial record; no further call is needed.
    DSI_Program program;
    ASSERT_EQ (program.data.size(), 256);

    // Lists the bytes that are not zero, apart from the name; an index missing here is expected to
    // be 0.
    const std::map<int, int> expected {
        { 0, 24 }, { 1, 49 }, { 2, 1 }, { 4, 1 }, { 6, 24 }, { 7, 51 }, { 8, 1 }, { 10, 1 }, { 14, 2 }, { 15, 4 },
        { 16, 64 }, { 20, 148 }, { 24, 1 }, { 25, 127 }, { 33, 127 }, { 38, 64 }, { 39, 64 }, { 41, 120 },
        { 42, 80 }, { 47, 80 }, { 52, 80 }, { 57, 80 }, { 63, 127 }, { 72, 127 }, { 75, 127 }, { 78, 127 },
        { 81, 127 }, { 83, 127 }, { 85, 127 }, { 87, 127 }, { 89, 127 }, { 91, 127 }, { 96, 60 }, { 97, 100 },
        { 99, 60 }, { 101, 120 }, { 102, 2 }, { 107, 1 }, { 108, 2 }, { 109, 9 }, { 111, 5 }, { 112, 11 },
        { 113, 44 }, { 114, 23 }, { 200, 16 }, { 201, 32 }, { 202, 64 }, { 203, 128 }, { 204, 1 }, { 208, 2 },
        { 212, 4 }, { 216, 8 }, { 220, 16 }, { 224, 32 }, { 228, 64 }, { 232, 128 }, { 237, 1 }, { 241, 2 },
        { 245, 4 }, { 249, 8 }, { 253, 16 }
    };
    const char* name = "Untitled        ";

    for (int i = 0; i < 256; ++i)
    {
        // count comes first because at throws for a missing key.
        int want = expected.count (i) ? expected.at (i) : 0;
        // Bytes 184 to 199 hold the name and have no entries in the map.
        if (i >= 184 && i < 200)
            want = name[i - 184];
        EXPECT_EQ (program.data[i], want) << "byte " << i;
    }

    EXPECT_EQ (program.getName(), juce::String (name));
}

TEST (ProgramRecord, PackingAllTopBitsGivesFullHeaders)
{
    DSI_Program program;
    // With 0x80 everywhere the seven low bits are all zero, so whatever is set in the packed data
    // must come from the headers.
    const auto dump = program.makeEditBufferSysEx (recordOf ([] (int) { return 0x80; }));
    ASSERT_EQ (dump.size(), 298);
    EXPECT_EQ (Bytes (dump.getRawDataPointer(), 4), (Bytes { 0xF0, 0x01, 0x29, 0x03 }));
    EXPECT_EQ (dump[297], 0xF7);
    // The dump is also kept in the object, not just returned.
    EXPECT_EQ (program.sysEx, dump);

    for (int i = 0; i < 293; ++i)
    {
        const bool header = i % 8 == 0;
        // 256 = 36 * 7 + 4, so the last group, with its header at 36 * 8 = 288, has only four
        // bytes and sets just four header bits: 0x0F.
        const int want = ! header ? 0 : (i == 288 ? 0x0F : 0x7F);
        EXPECT_EQ (dump[4 + i], want) << "packed byte " << i;
    }
}

TEST (ProgramRecord, EditBufferSysExCountsMissingRecordBytesAsZero)
{
    DSI_Program program;
    const auto dump = program.makeEditBufferSysEx (Bytes { 0x80 });
    ASSERT_EQ (dump.size(), 298);
    EXPECT_EQ (dump[4], 0x01);   // the first group's header: only byte 0 has its top bit

    // Stops before 297, where the closing 0xF7 stands.
    for (int i = 5; i < 297; ++i)
        EXPECT_EQ (dump[i], 0) << "dump byte " << i;
}

TEST (ProgramRecord, UnpackingThePackedFormGivesTheRecordBack)
{
    // The first two records hold each byte value once, in different orders; the third sets every
    // header bit and every low bit.
    for (const auto& record : { recordOf ([] (int i) { return (i * 37 + 11) & 0xFF; }),
                                recordOf ([] (int i) { return 255 - i; }),
                                recordOf ([] (int) { return 0xFF; }) })
    {
        const auto packed = DSI_Program::pack (record);
        ASSERT_EQ (packed.size(), DSI_Program::packedSize);

        DSI_Program program;
        program.unpackSysExData (packed);
        EXPECT_EQ (program.data, record);
    }
}

TEST (ProgramRecord, UnpackSysExDataIgnoresAnyOtherLength)
{
    const auto packed = DSI_Program::pack (recordOf ([] (int i) { return 255 - i; }));

    for (const int length : { 0, 292, 294, 298 })
    {
        // 292 cuts the packed data; 294 and 298 keep all of it and add zeros. 298 is the length of
        // a framed dump, which this method must refuse too because it takes the packed part alone.
        Bytes input (packed.getRawDataPointer(), juce::jmin (length, packed.size()));
        while (input.size() < length)
            input.add (0);

        DSI_Program program;
        const auto before = program.data;
        program.unpackSysExData (input);
        EXPECT_EQ (program.data, before) << length << " bytes";
    }
}

// Subtracting and testing bits agree for headers up to 0x7F; above that they differ, and this test
// fixes the subtracting behaviour.
TEST (ProgramRecord, UnpackReadsStrayHeadersBySuccessiveSubtraction)
{
    // A header of 0xC1 (not produced by packing) reads as 64 -> byte 6, then 1 (after 64 is
    // taken, 65 - 64 = 1... the remainder 0x81 - 64 = 65 still >= 32, and so on down).
    auto packed = DSI_Program::pack (recordOf ([] (int) { return 0; }));
    packed.set (0, 0xC1);
    const auto record = DSI_Program::unpack (packed.getRawDataPointer());

    // Traced from 193: 64 is taken and leaves 129, then 32 leaves 97, 16 leaves 81, 8 leaves 73, 4
    // leaves 69, 2 leaves 67 and 1 leaves 66. All seven bytes therefore read as 128, although only
    // bits 0 and 6 of the header are set within that range.
    int header = 0xC1;
    for (int k = 6; k >= 0; --k)
    {
        const bool set = header >= (1 << k);
        if (set)
            header -= 1 << k;
        EXPECT_EQ (record[k], set ? 128 : 0) << "byte " << k;
    }
}

TEST (ProgramRecord, LoadFromBytesTakesOnlyTheThreeLengths)
{
    const auto record = recordOf ([] (int i) { return i & 0x7F; });
    auto editDump = SysExFrame::editBufferDumpOf (record);

    struct Case { const char* what; Bytes bytes; bool accepted; };
    Bytes otherDevice = editDump;
    // The device byte is not compared when loading, so a changed one is still accepted.
    otherDevice.set (2, 0x27);
    Bytes truncated = editDump;
    truncated.removeLast();
    Bytes extended = programDump (0, 0, record);
    extended.add (0xF7);

    // The accepted lengths are 256 for a raw record, 298 for an edit-buffer dump and 300 for a
    // program dump.
    const Case cases[] = {
        { "raw record", record, true },
        { "edit-buffer dump", editDump, true },
        { "other device byte", otherDevice, true },
        { "program dump", programDump (3, 50, record), true },
        { "297 bytes", truncated, false },
        { "301 bytes", extended, false },
        { "empty", {}, false },
    };

    for (const auto& c : cases)
    {
        DSI_Program program;
        const auto before = program.data;
        const auto nameBefore = program.name;

        EXPECT_EQ (program.loadFromBytes (c.bytes), c.accepted) << c.what;

        if (c.accepted)
        {
            EXPECT_EQ (program.data, record) << c.what;
            // A successful load also refreshes the stored name from the new record.
            EXPECT_EQ (program.name, program.getName()) << c.what;
        }
        else
        {
            // A refused load must leave both data and name untouched.
            EXPECT_EQ (program.data, before) << c.what;
            EXPECT_EQ (program.name, nameBefore) << c.what;
        }
    }
}

TEST (ProgramRecord, SetNameFiltersAndPads)
{
    struct Case { juce::String text; std::vector<int> bytes; };
    // Longer names are cut at 16 characters and shorter ones filled with blanks. In the third row
    // 25 and 159 are kept, while 200, 160 and 19 turn into blanks in place.
    const Case cases[] = {
        { "Bass", { 'B', 'a', 's', 's', 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32 } },
        { "ABCDEFGHIJKLMNOPQRST", { 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P' } },
        { juce::String::charToString (200) + juce::String::charToString (25) + juce::String::charToString (159)
              + juce::String::charToString (160) + juce::String::charToString (19),
          { 32, 25, 159, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32 } },
    };

    for (const auto& c : cases)
    {
        DSI_Program program;
        program.setName (c.text);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ (program.data[184 + i], c.bytes[(size_t) i]) << c.text << " char " << i;
    }
}

TEST (ProgramRecord, GetNameSkipsZeroBytes)
{
    DSI_Program program;
    // Byte 190 is the seventh letter of "Untitled". A zero there drops one character and does not
    // end the name, so 15 remain instead of 6.
    program.data.set (190, 0);
    EXPECT_EQ (program.getName().length(), 15);
}

TEST (ProgramRecord, CollectProgramDumpsFindsWholeDumpsOnly)
{
    const auto a = programDump (0, 1, recordOf ([] (int i) { return i; }));
    const auto b = programDump (1, 2, recordOf ([] (int i) { return 255 - i; }));

    Bytes stream = a;
    // The lone 0xF0 starts no whole dump; the search must go on past it and still find the second
    // dump.
    stream.addArray (Bytes { 1, 0xF0, 3 });
    stream.addArray (b);

    DSI_Program program;
    EXPECT_EQ (program.collectProgramDumps (stream), 2);
    EXPECT_EQ (program.dumpCount, 2);
    // data now holds the two dumps back to back, without the three stray bytes, so it is no longer
    // a 256-byte record.
    ASSERT_EQ (program.data.size(), 600);
    EXPECT_EQ (Bytes (program.data.getRawDataPointer() + 300, 300), b);

    Bytes lastCut = a;
    auto broken = b;
    // Without its closing 0xF7 the second dump does not count, although its length is right.
    broken.set (299, 0x00);
    lastCut.addArray (broken);
    EXPECT_EQ (program.collectProgramDumps (lastCut), 1);
    // Each call replaces the earlier result: 300 bytes, not 900.
    EXPECT_EQ (program.data.size(), 300);

    // The first and last byte fit, but the length does not; data ends up empty.
    EXPECT_EQ (program.collectProgramDumps (Bytes { 0xF0, 0xF7 }), 0);
    EXPECT_TRUE (program.data.isEmpty());
}
