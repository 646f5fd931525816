/*
 * Drives one Bank_Program through its public calls and compares the whole bank image, single
 * programs or the edit buffer with expected bytes. The bank is treated as 128 records of 256
 * bytes, so a program starts at 256 times its number. Calls that should be refused are checked by
 * taking a copy of the bank first and comparing afterwards. The last test reads and writes the
 * same program from two threads.
 */
#include <gtest/gtest.h>

#include "QuorixBinary.h"
#include "core/model/Bank_Program.h"
#include "core/model/DSI_Program.h"
#include "core/protocol/SysExFrame.h"
#include "tests/support/synth/RecordFixtures.h"

namespace
{
using Bytes = juce::Array<juce::uint8>;
using RecordFixtures::programDump;
using RecordFixtures::patterned;


// Cuts bank n out of the embedded data: 13 leading bytes are skipped, and a bank takes 128 * 256 =
// 32768 bytes, so bank 2 starts at 65549. n is not checked here and must be 0 to 2.
Bytes factoryBank (int n)
{
    const auto* bytes = reinterpret_cast<const juce::uint8*> (QuorixBinary::factory_data_bin);
    return Bytes (bytes + 13 + 32768 * n, 32768);
}

struct BankFixture : ::testing::Test
{
    // GoogleTest builds a new fixture for each test, so changes to the bank don't carry over.
    BankFixture() { bank.initBank(); }
    Bank_Program bank;
};
}

TEST_F (BankFixture, InitBankFillsEveryProgramAndTheEditBufferWithTheInitialProgram)
{
    const auto initial = DSI_Program::initialRecord();

    for (int p = 0; p < 128; ++p)
        EXPECT_EQ (bank.getProgramData (p), initial) << "program " << p;

    EXPECT_EQ (bank.getEditBuffer(), initial);
    // Names come back at their full 16 characters, here eight letters and eight blanks.
    EXPECT_EQ (bank.getProgramName (5), juce::String ("Untitled        "));
    EXPECT_EQ (bank.getEditBufferName(), juce::String ("Untitled        "));
}

// Reading and writing differ outside the range: a read at -1 gives program 0, while a write at -1
// is dropped.
TEST_F (BankFixture, ProgramNumbersOutsideTheBankAreHandledAsDocumented)
{
    // Program 0 gets a record of its own so that the read at -1 can be told from a read of an
    // initialised program.
    bank.setProgramData (0, patterned (1));
    EXPECT_EQ (bank.getProgramData (-1), patterned (1));
    EXPECT_TRUE (bank.getProgramData (128).isEmpty());

    const auto before = bank.getBankData();
    bank.setProgramData (128, patterned (2));
    bank.setProgramData (-1, patterned (2));
    bank.setProgramName (128, "Nope");
    // The store to 200 leaves the bank alone, yet still returns a full 256-byte block.
    const auto copy = bank.storeEditBuffer (200);
    EXPECT_EQ (bank.getBankData(), before);
    EXPECT_EQ (copy.getSize(), 256u);
}

TEST_F (BankFixture, SetProgramNameWritesSixteenFilteredCharacters)
{
    bank.setProgramName (2, "Abc");
    const auto data = bank.getBankData();
    const char* expected = "Abc             ";

    // Program 2 starts at byte 512 and its name 184 bytes further on, which gives 696.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (data[696 + i], expected[i]) << "byte " << 696 + i;

    // Codes 0xE9 (233) and 0x2603 both lie above 159 and turn into blanks; they are not removed,
    // so the t stays in second place.
    bank.setProgramName (3, juce::String::charToString (0xE9) + "t" + juce::String::charToString (0x2603));
    EXPECT_EQ (bank.getProgramName (3), juce::String (" t              "));
}

TEST_F (BankFixture, ImportProgramDumpsStoresByPositionNotByTheDumpsOwnSlot)
{
    const auto before = bank.getBankData();

    // The dump names bank 3, program 50, but as the first in the stream it must land in program 0.
    Bytes one = programDump (3, 50, patterned (9));
    one.add (0x42);   // 301 bytes: one whole dump
    bank.importProgramDumps (one);

    EXPECT_EQ (bank.getProgramData (0), patterned (9));
    for (int p = 1; p < 128; ++p)
        EXPECT_EQ (bank.getProgramData (p), Bytes (before.getRawDataPointer() + 256 * p, 256));

    // All 129 dumps carry the same slot, so only their order can spread them over the bank. The
    // last one finds no program left and must not wrap round to program 0.
    Bytes stream;
    for (int k = 0; k < 129; ++k)
        stream.addArray (programDump (0, 0, patterned (k)));
    bank.importProgramDumps (stream);

    for (int p = 0; p < 128; ++p)
        EXPECT_EQ (bank.getProgramData (p), patterned (p));

    const auto full = bank.getBankData();
    // One byte short of a whole dump, so nothing is imported.
    bank.importProgramDumps (Bytes (stream.getRawDataPointer(), 299));
    EXPECT_EQ (bank.getBankData(), full);
}

TEST_F (BankFixture, FactoryBanksLoadOnlyForTheirThreeNumbers)
{
    for (int n = 0; n < 3; ++n)
    {
        bank.loadFactoryBank (n);
        EXPECT_EQ (bank.getBankData(), factoryBank (n)) << "factory bank " << n;
    }

    // The loop left factory bank 2 loaded, and refused numbers must keep it.
    bank.loadFactoryBank (3);
    bank.loadFactoryBank (-1);
    EXPECT_EQ (bank.getBankData(), factoryBank (2));
}

TEST_F (BankFixture, FileImageBanksAreReadOnlyWhenTheImageHoldsThem)
{
    // The image is 14 + 2 * 32768 = 65550 bytes long: bank 1 starts at 32782 and ends exactly with
    // the image.
    Bytes image;
    image.insertMultiple (0, 'x', 14);
    for (int n = 0; n < 2; ++n)
        for (int p = 0; p < 128; ++p)
            image.addArray (patterned (n * 128 + p));

    bank.loadBankFromFileImage (1, image);
    EXPECT_EQ (bank.getProgramData (7), patterned (128 + 7));

    const auto before = bank.getBankData();
    // Bank 2 would start where the image ends. With its last byte removed, the image no longer
    // holds all of bank 1 either, and the bank must stay whole instead of being partly
    // overwritten.
    bank.loadBankFromFileImage (2, image);
    image.removeLast();
    bank.loadBankFromFileImage (1, image);
    EXPECT_EQ (bank.getBankData(), before);
}

TEST_F (BankFixture, EditBufferOperations)
{
    // A short record is filled up with zeros to 256 bytes.
    bank.setEditBuffer (Bytes { 1, 2, 3 });
    const auto edit = bank.getEditBuffer();
    ASSERT_EQ (edit.size(), 256);
    EXPECT_EQ (edit[2], 3);
    EXPECT_EQ (edit[3], 0);

    bank.setEditBuffer (patterned (4));
    // Storing both writes program 9 and hands back the stored bytes.
    const auto stored = bank.storeEditBuffer (9);
    EXPECT_EQ (Bytes (static_cast<const juce::uint8*> (stored.getData()), 256), patterned (4));
    EXPECT_EQ (bank.getProgramData (9), patterned (4));

    const auto dump = SysExFrame::editBufferDumpOf (bank.getProgramData (9));
    DSI_Program decoded;
    ASSERT_TRUE (decoded.loadFromBytes (dump));
    EXPECT_EQ (decoded.data, patterned (4));
}

TEST_F (BankFixture, ProgramSysExIsTheEditBufferDumpOfTheProgram)
{
    const auto record = patterned (3);
    bank.setProgramData (17, record);

    const auto dump = bank.getProgramSysEx (17);
    ASSERT_EQ (dump.size(), 298);
    EXPECT_EQ (Bytes (dump.getRawDataPointer(), 4), (Bytes { 0xF0, 0x01, 0x29, 0x03 }));
    EXPECT_EQ (dump[297], 0xF7);

    // Loading the dump into a fresh program proves that packing lost nothing.
    DSI_Program program;
    ASSERT_TRUE (program.loadFromBytes (dump));
    EXPECT_EQ (program.data, record);
}

// The kept range is given in decimal and includes control codes such as 25; anything outside it
// becomes a blank (32).
TEST (BankNameFilter, ToProgramCharKeepsCodes20To159)
{
    struct Row { juce::juce_wchar c; int expected; };
    const std::vector<Row> rows = {
        { 'A', 65 }, { 25, 25 }, { 20, 20 }, { 19, 32 }, { 159, 159 }, { 160, 32 }, { 200, 32 }, { 0x263A, 32 },
    };

    for (const auto& row : rows)
        EXPECT_EQ (Bank_Program::toProgramChar (juce::String::charToString (row.c)), row.expected) << (int) row.c;
}

TEST (BankLocation, LocationTexts)
{
    struct Case { int bank, program; const char* text; };
    // Banks 0 to 3 read U1 to U4 and banks 4 to 7 read F1 to F4. Programs count from 1 and are
    // padded to three digits, so bank 4, program 9 gives F1:010.
    const Case cases[] = { { 0, 0, "U1:001" }, { 3, 99, "U4:100" }, { 4, 9, "F1:010" }, { 7, 127, "F4:128" } };

    for (const auto& c : cases)
        EXPECT_EQ (Bank_Program::locationText (c.bank, c.program), juce::String (c.text));

    EXPECT_TRUE (Bank_Program::locationText (8, 0).isEmpty());
}

TEST (BankLocation, PlainNumbersAndBankNames)
{
    struct Case { int bank, program; const char* plain; const char* bankName; };
    // plainNumber drops the padding: program 9 reads 10, not 010.
    const Case cases[] = { { 0, 0, "U1:1", "U1" }, { 3, 9, "U4:10", "U4" }, { 4, 99, "F1:100", "F1" }, { 5, 127, "F2:128", "F2" } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (Bank_Program::locationText (c.bank, c.program, Bank_Program::plainNumber), juce::String (c.plain));
        EXPECT_EQ (Bank_Program::bankText (c.bank), juce::String (c.bankName));
    }

    EXPECT_TRUE (Bank_Program::bankText (-1).isEmpty());
    EXPECT_TRUE (Bank_Program::bankText (8).isEmpty());
    EXPECT_TRUE (Bank_Program::locationText (-1, 0, Bank_Program::plainNumber).isEmpty());
}

TEST (BankConcurrency, OperationsOnTheWorkingBankAreAtomic)
{
    // One thread keeps storing whole records while another reads them back: every record read must
    // be one of the two written, never a mix.
    Bank_Program bank;
    bank.initBank();
    const auto a = patterned (1), b = patterned (2);
    std::atomic<bool> stop { false };

    // The bank is captured by reference, so this thread has to be joined before the bank goes out
    // of scope.
    std::thread writer ([&] {
        for (int i = 0; ! stop; ++i)
            bank.setProgramData (5, (i & 1) ? a : b);
    });

    int mixed = 0;
    for (int i = 0; i < 20000; ++i)
    {
        const auto record = bank.getProgramData (5);
        // The initial record counts as whole too, since the reader may get there before the first
        // write.
        if (record != a && record != b && record != DSI_Program::initialRecord())
            ++mixed;
    }

    // The writer loops until it sees the flag, so join would never return if it came first.
    stop = true;
    writer.join();
    EXPECT_EQ (mixed, 0);
}
