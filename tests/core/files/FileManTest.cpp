/*
 * Tests FileMan in three parts: the dialog texts it sets for each numeric file kind, its search
 * for the first complete SysEx message in a byte array, and its loading of program and bank files
 * from disk. The loading tests build byte arrays with the helpers below, write them to a temporary
 * folder, load them through one FileMan and compare its public fields with what went in. That
 * FileMan is shared by the steps of a test, so the order of loads matters: several checks are
 * about what a failed or later load leaves from an earlier one.
 */
#include <gtest/gtest.h>

#include "core/files/FileMan.h"
#include "core/protocol/SysExFrame.h"
#include "tests/support/common/TestHome.h"

#include <vector>

namespace
{
using Bytes = juce::Array<juce::uint8>;

// Because 7 is odd, the 256 steps of i * 7 give each byte value exactly once, F0 and F7 included.
// The seed only shifts the start: seed 1 begins 31, 38, 45, while seed 2 begins 62, 69, 76. The
// seeds used here therefore give different records, and a test can tell which one was loaded.
Bytes recordWithSeed (int seed)
{
    Bytes record;

    for (int i = 0; i < 256; ++i)
        record.add ((juce::uint8) ((i * 7 + seed * 31) & 0xFF));   // high bits set too, to test the unpacking

    return record;
}

// Bank and program default to 1 and 2 because most tests compare only the record; the bank test
// passes its own slots.
Bytes programDump (const Bytes& record, int bank = 1, int program = 2)
{
    return SysExFrame::programDumpOf (bank, program, record);
}

// The modulo keeps values within 0 to 0xEF, so filler can neither open nor close a message. Tests
// rely on this when they put it before, after or inside a dump. Bytes of 0x80 and above still
// occur.
Bytes garbage (int count, juce::uint8 seed)
{
    Bytes bytes;

    for (int i = 0; i < count; ++i)
        bytes.add ((juce::uint8) ((seed + i * 13) % 0xF0));   // never F0 or F7

    return bytes;
}

Bytes joined (std::initializer_list<Bytes> parts)
{
    Bytes all;

    for (const auto& part : parts)
        all.addArray (part);

    return all;
}

// GoogleTest builds a new fixture for each test, so the folder and the FileMan start fresh every
// time. State carries over only between loads within one test.
struct FileManFixture : ::testing::Test
{
    FileManFixture() : folder (makeTemporaryFolder ("quorix-files")) {}

    // Runs after a failed ASSERT as well, since that merely returns from the test body, so the
    // folder is removed either way.
    ~FileManFixture() override { folder.deleteRecursively(); }

    juce::File write (const juce::String& name, const Bytes& bytes)
    {
        auto file = folder.getChildFile (name);
        // Replaces the old contents, which lets the loops reuse one name for all their rows. For
        // zero bytes JUCE deletes the target instead of writing it, so the "empty" rows load a
        // path where no file exists.
        file.replaceWithData (bytes.getRawDataPointer(), (size_t) bytes.size());
        return file;
    }

    juce::File folder;
    FileMan files;
};
}

//==================================================================================================
TEST (FileManKinds, EveryKindHasItsTitlePatternsAndTypeText)
{
    // The columns are checked separately because one can't be derived from another: kind 4 has two
    // patterns but three types in its text. The comparison of patterns also depends on their
    // order.
    struct Row { int kind; const char* title; juce::StringArray patterns; const char* typeText; };
    const std::vector<Row> rows = {
        { 1, "Load Single Mopho Program", { "*.m_p", "*.syx" }, "application/dsi m_p;application/dsi syx" },
        { 2, "Load Mopho Main Settings", { "*.m_m", "*.syx" }, "application/dsi m_m;application/dsi syx" },
        { 3, "Load Mopho Program Bank", { "*.m_b", "*.syx" }, "application/dsi m_b;application/dsi syx" },
        { 4, "Load Program Library", { "*.m_l", "*.m_b" }, "application/dsi m_l;application/dsi m_b;application/dsi syx" },
        { 5, "Load Sequence Templates", { "*.m_s" }, "application/dsi m_s" },
        { 6, "Load Mopho Data", { "*.mph" }, "application/dsi mph" },
        { 7, "Load Sysex File", { "*.syx" }, "syx" },
        { 101, "Save Mopho Program", { "*.m_p", "*.syx" }, "application/dsi m_p;application/dsi syx" },
        { 102, "Save Mopho Main Settings", { "*.m_m", "*.syx" }, "application/dsi m_m;application/dsi syx" },
        { 103, "Save Mopho Program Bank", { "*.m_b", "*.syx" }, "application/dsi m_b;application/dsi syx" },
        { 104, "Save Mopho Program Library", { "*.m_l" }, "application/dsi m_l" },
        { 105, "Save Sequence Templates", { "*.m_s" }, "application/dsi m_s" },
        { 106, "Save Mopho Data", { "*.mph" }, "application/dsi mph" },
        { 200, "Create Cubase Patchname File", { "*.txt" }, ".txt" },
        { 201, "Create Cakewalk Instrument", { "*.ins" }, ".ins" },
    };

    // One object goes through all kinds in turn, so a pattern left over from the row before would
    // make the next comparison fail.
    FileMan files;

    for (const auto& row : rows)
    {
        files.setFileType (row.kind);
        EXPECT_EQ (files.dialogTitle, juce::String (row.title)) << row.kind;
        EXPECT_EQ (files.filePatterns, row.patterns) << row.kind;
        EXPECT_EQ (files.fileDescription, juce::String (row.typeText)) << row.kind;
    }
}

TEST (FileManKinds, AnUnknownKindOnlyEmptiesThePatterns)
{
    FileMan files;
    // Kind 3 is set first so that title, patterns and description all hold text; otherwise
    // "unchanged" and "emptied" would look the same.
    files.setFileType (3);

    for (const int kind : { 0, 8, 150, -1 })
    {
        files.setFileType (kind);
        EXPECT_TRUE (files.filePatterns.isEmpty()) << kind;
        EXPECT_EQ (files.dialogTitle, juce::String ("Load Mopho Program Bank")) << kind;
        EXPECT_EQ (files.fileDescription, juce::String ("application/dsi m_b;application/dsi syx")) << kind;
    }
}

TEST (FileManKinds, FilterTextEndsEveryPatternWithASemicolon)
{
    FileMan files;
    files.setFileType (1);
    EXPECT_EQ (files.filterText(), juce::String ("*.m_p;*.syx;"));
    files.setFileType (7);
    EXPECT_EQ (files.filterText(), juce::String ("*.syx;"));
}

// The result includes both the F0 and the F7. In the first row the scan skips 0x01, starts at the
// F0 and stops at the first F7 after it, giving F0 10 F7 and leaving the second message alone.
// Without a complete message the result is empty.
TEST (FileManSysEx, TheFirstCompleteMessageIsTaken)
{
    struct Row { Bytes bytes; Bytes expected; };
    const std::vector<Row> rows = {
        { { 0x01, 0xF0, 0x10, 0xF7, 0xF0, 0x20, 0xF7 }, { 0xF0, 0x10, 0xF7 } },
        { { 0xF7, 0x05, 0xF0, 0xF7 }, { 0xF0, 0xF7 } },             // an F7 before the F0 does not count
        { { 0x01, 0x02, 0x03 }, {} },
        { { 0x01, 0xF0, 0x02, 0x03 }, {} },                          // never closed
        { { 0xF0, 0xF0, 0x01, 0xF7 }, { 0xF0, 0xF0, 0x01, 0xF7 } },  // from the first F0
        { {}, {} },
    };

    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ (FileMan::extractFirstSysEx (rows[i].bytes), rows[i].expected) << "row " << i;
}

//==================================================================================================
TEST_F (FileManFixture, ReadingAFileGivesItsBytesOrNothing)
{
    const Bytes bytes { 1, 2, 3, 0xF0, 0xF7 };
    EXPECT_EQ (files.readFileBytes (write ("a.syx", bytes)), bytes);

    // Filled by hand so that the empty array after the failed read proves it was cleared, and not
    // merely never set.
    files.fileBytes = bytes;
    EXPECT_TRUE (files.readFileBytes (folder.getChildFile ("missing.syx")).isEmpty());
    EXPECT_TRUE (files.fileBytes.isEmpty());
    // A directory exists but has no bytes to read, so it counts as a failed read.
    EXPECT_TRUE (files.readFileBytes (folder).isEmpty());
}

TEST_F (FileManFixture, ProgramFilesYieldTheirFirstDump)
{
    const auto first = recordWithSeed (1);
    const auto second = recordWithSeed (2);
    Bytes rawRecord;

    // Clearing the high bit leaves values up to 0x7F, so no F7 inside the record can end the
    // message before its 256th byte. The two markers are then put at the ends.
    for (const auto byte : recordWithSeed (3))
        rawRecord.add ((juce::uint8) (byte & 0x7F));

    rawRecord.set (0, 0xF0);
    rawRecord.set (255, 0xF7);

    struct Row { const char* name; Bytes contents; bool read; Bytes record; };
    const std::vector<Row> rows = {
        { "edit buffer after other bytes", joined ({ garbage (40, 3), SysExFrame::editBufferDumpOf (first) }), true, first },
        { "program dump", programDump (second), true, second },
        { "two program dumps", joined ({ programDump (first), programDump (second) }), true, first },
        { "a 256-byte message as the raw record", joined ({ garbage (5, 9), rawRecord }), true, rawRecord },
        { "F0 without F7", joined ({ garbage (20, 1), Bytes { 0xF0 }, garbage (300, 2) }), false, {} },
        { "a message of another length", joined ({ Bytes { 0xF0 }, garbage (295, 4), Bytes { 0xF7 } }), false, {} },
        { "no SysEx at all", garbage (500, 5), false, {} },
        { "nine bytes", { 0xF0, 1, 2, 3, 4, 5, 6, 7, 0xF7 }, false, {} },
        { "empty", {}, false, {} },
    };

    for (const auto& row : rows)
    {
        const bool read = files.loadProgramFile (write ("p.syx", row.contents));
        EXPECT_EQ (read, row.read) << row.name;

        // Only successful rows are compared, because after a failed one loadedProgram still holds
        // the program from an earlier row.
        if (read)
        {
            ASSERT_NE (files.loadedProgram, nullptr) << row.name;
            EXPECT_EQ (files.loadedProgram->data, row.record) << row.name;
            EXPECT_EQ (files.sysExBytes, FileMan::extractFirstSysEx (row.contents)) << row.name;
        }
    }

    EXPECT_FALSE (files.loadProgramFile (folder.getChildFile ("missing.m_p")));
}

// A failed load still changes fileBytes, which takes the contents of the bad file, while
// loadedProgram and sysExBytes stay as the good load left them. The first row shows that even a
// complete message, here 297 bytes long, doesn't replace sysExBytes when it is no program.
TEST_F (FileManFixture, AFailedProgramReadKeepsTheProgramReadBefore)
{
    const auto record = recordWithSeed (6);
    const auto dump = programDump (record);
    ASSERT_TRUE (files.loadProgramFile (write ("good.syx", dump)));

    struct Row { const char* name; Bytes contents; };
    const std::vector<Row> rows = {
        { "a message of another length", joined ({ Bytes { 0xF0 }, garbage (295, 4), Bytes { 0xF7 } }) },
        { "nine bytes", { 0xF0, 1, 2, 3, 4, 5, 6, 7, 0xF7 } },
        { "F0 without F7", joined ({ Bytes { 0xF0 }, garbage (300, 2) }) },
        { "empty", {} },
    };

    for (const auto& row : rows)
    {
        EXPECT_FALSE (files.loadProgramFile (write ("bad.syx", row.contents))) << row.name;
        ASSERT_NE (files.loadedProgram, nullptr) << row.name;
        EXPECT_EQ (files.loadedProgram->data, record) << row.name;
        EXPECT_EQ (files.sysExBytes, dump) << row.name;
        EXPECT_EQ (files.fileBytes, row.contents) << row.name;
    }
}

TEST_F (FileManFixture, LoadSingleProgramReadsTheChosenFile)
{
    const auto record = recordWithSeed (7);
    files.chosenFile = write ("chosen.syx", programDump (record));
    ASSERT_TRUE (files.loadSingleProgram());
    ASSERT_NE (files.loadedProgram, nullptr);
    EXPECT_EQ (files.loadedProgram->data, record);

    files.chosenFile = folder.getChildFile ("missing.syx");
    EXPECT_FALSE (files.loadSingleProgram());
    EXPECT_EQ (files.loadedProgram->data, record);
}

// Unlike loadProgramFile called directly, loadSingleProgram empties sysExBytes before it reads, so
// a failure leaves no message. The loaded program is kept in both cases.
TEST_F (FileManFixture, LoadSingleProgramStartsWithNoMessage)
{
    const auto record = recordWithSeed (8);
    const auto dump = programDump (record);
    files.chosenFile = write ("first.syx", dump);
    ASSERT_TRUE (files.loadSingleProgram());
    EXPECT_EQ (files.sysExBytes, dump);

    struct Row { const char* name; juce::File chosen; };
    const std::vector<Row> rows = {
        { "a missing file", folder.getChildFile ("missing.syx") },
        { "a message of another length", write ("odd.syx", joined ({ Bytes { 0xF0 }, garbage (295, 4), Bytes { 0xF7 } })) },
        { "no message", write ("plain.syx", garbage (40, 1)) },
    };

    for (const auto& row : rows)
    {
        // The row before has left sysExBytes empty, so it is refilled here; without this, only the
        // first row would show that the call clears it.
        files.sysExBytes = dump;
        files.chosenFile = row.chosen;
        EXPECT_FALSE (files.loadSingleProgram()) << row.name;
        EXPECT_TRUE (files.sysExBytes.isEmpty()) << row.name;
        ASSERT_NE (files.loadedProgram, nullptr) << row.name;
        EXPECT_EQ (files.loadedProgram->data, record) << row.name << ": the program read before stays";
    }

    const auto other = recordWithSeed (9);
    files.chosenFile = write ("second.syx", programDump (other));
    ASSERT_TRUE (files.loadSingleProgram());
    EXPECT_EQ (files.sysExBytes, programDump (other));
    EXPECT_EQ (files.loadedProgram->data, other);
}

// A bank load keeps the dumps in their SysEx form, joined in file order, and doesn't unpack them
// to records. Both data and fileBytes then hold only the dumps found: the garbage row writes 77 +
// 300 + 50 = 427 bytes and expects 300 back.
TEST_F (FileManFixture, BankFilesYieldEveryWholeProgramDump)
{
    Bytes wholeBank;

    for (int p = 0; p < 128; ++p)
        wholeBank.addArray (programDump (recordWithSeed (p), 0, p));

    // 128 dumps of 300 bytes each. A change in the dump's length stops the test here, before the
    // rows that build on it.
    ASSERT_EQ (wholeBank.size(), 38400);
    const auto single = programDump (recordWithSeed (9), 2, 5);
    auto cutShort = single;
    // Drops the closing F7, leaving 299 bytes that must not count as a dump.
    cutShort.removeLast();

    struct Row { const char* name; Bytes contents; int dumps; Bytes found; };
    const std::vector<Row> rows = {
        { "a whole bank back to back", wholeBank, 128, wholeBank },
        { "one dump in garbage", joined ({ garbage (77, 6), single, garbage (50, 7) }), 1, single },
        { "one dump cut short", joined ({ garbage (10, 8), cutShort }), 0, {} },
        { "ten bytes of garbage", garbage (10, 1), 0, {} },
        { "nine bytes", { 0xF0, 1, 2, 3, 4, 5, 6, 7, 0xF7 }, 0, {} },
    };

    for (const auto& row : rows)
    {
        const bool read = files.loadBankFile (write ("b.syx", row.contents));
        EXPECT_EQ (read, row.dumps > 0) << row.name;
        // Checked for failed rows too: a load without any dump must not leave the pointer null.
        ASSERT_NE (files.loadedProgram, nullptr) << row.name;

        if (read)
        {
            EXPECT_EQ (files.loadedProgram->dumpCount, row.dumps) << row.name;
            EXPECT_EQ (files.loadedProgram->data, row.found) << row.name;
            EXPECT_EQ (files.fileBytes, row.found) << row.name;
        }
    }

    EXPECT_FALSE (files.loadBankFile (folder.getChildFile ("missing.m_b")));
}

// The bank load comes first because it sets dumpCount to 1 and fills data with a packed dump. The
// program load must then reset the count to 0 and put the 256-byte record in data, so a count
// above 0 marks bank contents.
TEST_F (FileManFixture, EachReadReplacesTheLoadedProgram)
{
    const auto record = recordWithSeed (4);
    ASSERT_TRUE (files.loadBankFile (write ("b.syx", programDump (recordWithSeed (8)))));
    ASSERT_TRUE (files.loadProgramFile (write ("p.syx", programDump (record))));
    EXPECT_EQ (files.loadedProgram->data, record);
    EXPECT_EQ (files.loadedProgram->dumpCount, 0);
}
