/*
 * Checks the file that keeps the four user banks, U1 to U4, between runs. It starts with a 14-byte
 * heading, followed by the banks one after another and a closing text. A MidiCntrState loads it
 * when constructed and writes it when destroyed, so the tests prepare a file image or change a
 * program, let a state come and go, and compare banks with slices of the file. Banks the file
 * cannot supply whole must come from the factory data.
 */
#include <gtest/gtest.h>

#include "MidiCntrState.h"
#include "ScopedFileSizeLimit.h"
#include "TestHome.h"

namespace
{
// Start of a user bank in the file, after the heading. With 4 it gives the end of the last bank,
// where the closing text begins.
constexpr int slotOffset (int bank) { return 14 + Bank_Program::bankSize * bank; }
// The factory bank each user bank starts from; the fourth repeats bank 0.
constexpr int factoryOfUserBank[] = { 0, 1, 2, 0 };

juce::Array<juce::uint8> factoryBank (int number)
{
    Bank_Program bank;
    bank.loadFactoryBank (number);
    return bank.getBankData();
}

// The mask keeps each byte within 0 to 127. Seed 0 starts 1, 14, 27 and seed 1 starts 8, 21, 34.
juce::Array<juce::uint8> distinctRecord (int seed)
{
    juce::Array<juce::uint8> record;

    for (int i = 0; i < Bank_Program::recordSize; ++i)
        record.add ((juce::uint8) ((i * 13 + seed * 7 + 1) & 0x7F));

    return record;
}

// Copies the bytes out. There is no range check, so offset plus length must lie within the block.
juce::Array<juce::uint8> slice (const juce::MemoryBlock& block, int offset, int length)
{
    return { static_cast<const juce::uint8*> (block.getData()) + offset, length };
}

class UserBankFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useTemporaryHome();
        file = MidiCntrState::bankFile();
    }

    void writeBankFile (const juce::MemoryBlock& bytes)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    /** A file image whose bank b program p is distinctRecord (b * 128 + p). */
    static juce::MemoryBlock distinctImage (int length)
    {
        // Starts as zeros, and the heading stays so: the banks are taken from such an image
        // without its text.
        juce::MemoryBlock image ((size_t) length, true);

        for (int b = 0; b < 4; ++b)
            for (int p = 0; p < Bank_Program::programCount; ++p)
            {
                const int offset = slotOffset (b) + p * Bank_Program::recordSize;
                const auto record = distinctRecord (b * 128 + p);

                // A record that would run past the end is left out whole, so a short image ends in
                // zeros.
                if (offset + record.size() <= length)
                    image.copyFrom (record.getRawDataPointer(), offset, (size_t) record.size());
            }

        return image;
    }

    static void expectFactoryUserBanks (const MidiCntrState& state, std::initializer_list<int> banks)
    {
        for (const int b : banks)
        {
            SCOPED_TRACE (b);
            EXPECT_EQ (factoryBank (factoryOfUserBank[b]), state.bankList[b]->getBankData());
        }
    }

    juce::File file;
};
}

TEST_F (UserBankFileTest, FirstStartGivesFactoryBanksAndClosingWritesTheWholeLayout)
{
    {
        MidiCntrState state;
        expectFactoryUserBanks (state, { 0, 1, 2, 3 });

        // Places 4 to 7 hold the factory banks, in the same order as the user banks' starting
        // contents.
        for (int b = 4; b < 8; ++b)
            EXPECT_EQ (factoryBank (factoryOfUserBank[b - 4]), state.bankList[b]->getBankData());
    }

    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    // Asserted, not just expected: the slices below rely on the full length.
    ASSERT_EQ ((size_t) MidiCntrState::bankFileSize, written.getSize());
    EXPECT_EQ (juce::String ("*Mopho  Data >"), juce::String::fromUTF8 (static_cast<const char*> (written.getData()), 14));
    EXPECT_EQ (juce::String ("< Mopho  Data"), juce::String::fromUTF8 (static_cast<const char*> (written.getData()) + slotOffset (4), 13));

    for (int b = 0; b < 4; ++b)
        EXPECT_EQ (factoryBank (factoryOfUserBank[b]), slice (written, slotOffset (b), Bank_Program::bankSize));
}

TEST_F (UserBankFileTest, AProgramChangedInU4LandsOnlyInTheU4Slot)
{
    const auto record = distinctRecord (99);

    {
        MidiCntrState state;
        state.bankList[3]->setProgramData (10, record);
    }

    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    // Program 10 lies 10 * 256 = 2560 bytes into its bank's slot.
    EXPECT_EQ (record, slice (written, slotOffset (3) + 10 * 256, 256));
    EXPECT_EQ (factoryBank (2), slice (written, slotOffset (2), Bank_Program::bankSize));
    EXPECT_EQ (factoryBank (0), slice (written, slotOffset (0), Bank_Program::bankSize));

    MidiCntrState again;
    EXPECT_EQ (record, again.bankList[3]->getProgramData (10));
    EXPECT_EQ (factoryBank (0), again.bankList[7]->getBankData());   // F4 never comes from the file
}

TEST_F (UserBankFileTest, FileLengthDecidesWhichBanksComeFromIt)
{
    struct Case { int length; std::vector<int> fromFile; };

    // A bank is taken only if the file holds all of it. slotOffset (1) + 500 ends inside the
    // second bank, so just the first comes from the file, while slotOffset (3) ends exactly behind
    // the third. Taking 13 bytes off the full size, the length of the closing text, costs no bank,
    // and extra bytes at the end are ignored.
    const Case cases[] = {
        { 1000, {} },
        { 1001, {} },
        { slotOffset (1) + 500, { 0 } },
        { slotOffset (3), { 0, 1, 2 } },
        { MidiCntrState::bankFileSize - 13, { 0, 1, 2, 3 } },
        { MidiCntrState::bankFileSize, { 0, 1, 2, 3 } },
        { MidiCntrState::bankFileSize + 5000, { 0, 1, 2, 3 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        const auto image = distinctImage (c.length);
        writeBankFile (image);

        MidiCntrState state;

        for (int b = 0; b < 4; ++b)
        {
            SCOPED_TRACE (b);
            const bool fromFile = std::find (c.fromFile.begin(), c.fromFile.end(), b) != c.fromFile.end();

            if (fromFile)
                EXPECT_EQ (slice (image, slotOffset (b), Bank_Program::bankSize), state.bankList[b]->getBankData());
            else
                EXPECT_EQ (factoryBank (factoryOfUserBank[b]), state.bankList[b]->getBankData());

            // Every bank is whole: no bank is ever left without programs.
            EXPECT_EQ (256, state.bankList[b]->getProgramData (127).size());
        }
    }
}

TEST_F (UserBankFileTest, AFailedRewriteLeavesTheOldFileIntact)
{
    const auto image = distinctImage (MidiCntrState::bankFileSize);
    writeBankFile (image);

    MidiCntrState state;
    // Makes memory differ from the file: this record starts with 63, the one in the image with 1.
    state.bankList[0]->setProgramData (0, distinctRecord (1234));

    {
        // Less than the whole file needs, so the write fails part way.
        const ScopedFileSizeLimit limit (60000);
        EXPECT_FALSE (state.writeUserBankFile());
    }

    juce::MemoryBlock onDisk;
    ASSERT_TRUE (file.loadFileAsData (onDisk));
    EXPECT_EQ (image, onDisk);
    // Two files belong here, the bank file and the settings file the constructor wrote; a leftover
    // temporary file would be a third.
    EXPECT_EQ (2, file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*").size());

    EXPECT_TRUE (state.writeUserBankFile());
    juce::MemoryBlock rewritten;
    ASSERT_TRUE (file.loadFileAsData (rewritten));
    EXPECT_EQ (distinctRecord (1234), slice (rewritten, slotOffset (0), 256));
}

TEST_F (UserBankFileTest, TextToBlockWritesOneBytePerCharacter)
{
    // The text is four bytes long in UTF-8 but has three characters; the middle one must become
    // the single byte 0xE9.
    const auto block = MidiCntrState::textToBlock (juce::String::fromUTF8 ("a\xc3\xa9z"));
    ASSERT_EQ ((size_t) 3, block.getSize());
    EXPECT_EQ (0xE9, (int) static_cast<const juce::uint8*> (block.getData())[1]);

    // The zero in the middle must not end the copy.
    const juce::Array<juce::uint8> bytes { 1, 2, 0, 255 };
    EXPECT_EQ (juce::MemoryBlock (bytes.getRawDataPointer(), 4), MidiCntrState::bytesToBlock (bytes));
}
