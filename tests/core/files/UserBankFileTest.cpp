/*
 * Checks how user banks travel between the bank file in the home folder and running MidiCntrState
 * instances. A typical test puts a known image on disk, lets a constructor load it, changes a
 * program, lets the destructor or writeFile() store it, then reads the raw bytes back and compares
 * them at computed offsets. Closing an instance is therefore a step of the test, done by leaving a
 * scope, by reset() or by clear(), and reads of the file depend on that order. Later tests add odd
 * things in the file's place, several instances at once, a second process holding the folder's
 * lock, and a slow copy by another thread.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <memory>
#include <numeric>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "core/controller/MidiCntrState.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/core/files/LockingProcess.h"
#include "tests/support/core/files/ScopedFileSizeLimit.h"

namespace
{
// The 14 bytes are the opening text before the first bank. With 128 programs of 256 bytes a bank
// takes 32768 bytes, so the banks start at 14, 32782, 65550 and 98318. Passing 4 gives 131086, the
// place just after the last user bank, where the closing text begins.
constexpr int slotOffset (int bank) { return 14 + Bank_Program::bankSize * bank; }
// Indexed by user bank, from U1 at 0 to U4 at 3. Factory bank 0 appears twice, so untouched U1 and
// U4 hold equal bytes and a mix-up between those two does not show until one of them is changed.
constexpr int factoryOfUserBank[] = { 0, 1, 2, 0 };

// Loads the factory data into a bank of its own, so the expected bytes never come from the
// instance under test.
juce::Array<juce::uint8> factoryBank (int number)
{
    Bank_Program bank;
    bank.loadFactoryBank (number);
    return bank.getBankData();
}

// Builds a repeatable record from a seed, so a test can recompute what it wrote instead of keeping
// it. Seed 1 starts 8, 21, 34. The mask keeps each byte in 0 to 127. Because 7 is odd, two
// different seeds from 0 to 127 never give the same record, which tells the programs within one
// bank apart.
juce::Array<juce::uint8> distinctRecord (int seed)
{
    juce::Array<juce::uint8> record;

    for (int i = 0; i < Bank_Program::recordSize; ++i)
        record.add ((juce::uint8) ((i * 13 + seed * 7 + 1) & 0x7F));

    return record;
}

// Copies the range out, so the result outlives the block. There is no bounds check: the caller
// must know that offset + length fits, which is why tests assert the file's size before slicing or
// choose ranges the image is known to hold.
juce::Array<juce::uint8> slice (const juce::MemoryBlock& block, int offset, int length)
{
    return { static_cast<const juce::uint8*> (block.getData()) + offset, length };
}

class UserBankFileTest : public ::testing::Test
{
protected:
    // The path is asked for after the home has been switched, so it belongs to the temporary one.
    // Tests that loop over cases call this again by hand to begin each round without the previous
    // round's files.
    void SetUp() override
    {
        useTemporaryHome();
        file = BankSet::file();
    }

    // An ASSERT in a helper returns from the helper alone, so after a failure here the calling
    // test still runs on, with the failure recorded.
    void writeBankFile (const juce::MemoryBlock& bytes)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    /** A file image whose bank b program p is distinctRecord (b * 128 + p). */
    static juce::MemoryBlock distinctImage (int length)
    {
        // Starts as zeros. The opening and closing texts are not filled in, so tests using this
        // image show loading and saving with both texts absent.
        juce::MemoryBlock image ((size_t) length, true);

        for (int b = 0; b < 4; ++b)
            for (int p = 0; p < Bank_Program::programCount; ++p)
            {
                const int offset = slotOffset (b) + p * Bank_Program::recordSize;
                const auto record = distinctRecord (b * 128 + p);

                // A record is copied when it fits whole, otherwise its place stays zero. For a
                // length of 1000 the records at 14, 270 and 526 fit, while the one at 782 would
                // end at 1038 and is left out.
                if (offset + record.size() <= length)
                    image.copyFrom (record.getRawDataPointer(), offset, (size_t) record.size());
            }

        return image;
    }

    // The list names the user banks to check, and the trace puts the bank's number into a failure
    // message.
    static void expectFactoryUserBanks (const MidiCntrState& state, std::initializer_list<int> banks)
    {
        for (const int b : banks)
        {
            SCOPED_TRACE (b);
            EXPECT_EQ (factoryBank (factoryOfUserBank[b]), state.bankSet.bankList[b]->getBankData());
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

        // Banks 4 to 7 are the factory banks F1 to F4 and follow the same 0, 1, 2, 0 pattern,
        // hence the index b - 4.
        for (int b = 4; b < 8; ++b)
            EXPECT_EQ (factoryBank (factoryOfUserBank[b - 4]), state.bankSet.bankList[b]->getBankData());
    }

    juce::MemoryBlock written;
    // The inner scope has ended, so the destructor has run. Nothing was changed, yet a file must
    // exist, because there was none at the start.
    ASSERT_TRUE (file.loadFileAsData (written));
    ASSERT_EQ ((size_t) UserBankFileStore::fileSize, written.getSize());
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
        state.bankSet.bankList[3]->setProgramData (10, record);
    }

    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    // The changed program is looked for by raw offset, not through the loader, so an error made
    // alike in saving and loading cannot hide. U3 and U1 are compared next to show that the write
    // did not spill into other slots.
    EXPECT_EQ (record, slice (written, slotOffset (3) + 10 * 256, 256));
    EXPECT_EQ (factoryBank (2), slice (written, slotOffset (2), Bank_Program::bankSize));
    EXPECT_EQ (factoryBank (0), slice (written, slotOffset (0), Bank_Program::bankSize));

    MidiCntrState again;
    EXPECT_EQ (record, again.bankSet.bankList[3]->getProgramData (10));
    EXPECT_EQ (factoryBank (0), again.bankSet.bankList[7]->getBankData());   // F4 never comes from the file
}

TEST_F (UserBankFileTest, FileLengthDecidesWhichBanksComeFromIt)
{
    struct Case { int length; std::vector<int> fromFile; };

    // A bank counts when all of its bytes are present. A length of slotOffset (1) + 500 holds the
    // first bank whole and 500 bytes of the second, so the second falls back to factory data.
    // Dropping the last 13 bytes costs no bank, as they belong to the closing text, and 5000 extra
    // bytes do no harm.
    const Case cases[] = {
        { 1000, {} },
        { 1001, {} },
        { slotOffset (1) + 500, { 0 } },
        { slotOffset (3), { 0, 1, 2 } },
        { UserBankFileStore::fileSize - 13, { 0, 1, 2, 3 } },
        { UserBankFileStore::fileSize, { 0, 1, 2, 3 } },
        { UserBankFileStore::fileSize + 5000, { 0, 1, 2, 3 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        const auto image = distinctImage (c.length);
        // The home stays the same for all cases. The instance of the previous round has closed by
        // now, so this image replaces whatever was there.
        writeBankFile (image);

        MidiCntrState state;

        for (int b = 0; b < 4; ++b)
        {
            SCOPED_TRACE (b);
            const bool fromFile = std::find (c.fromFile.begin(), c.fromFile.end(), b) != c.fromFile.end();

            if (fromFile)
                EXPECT_EQ (slice (image, slotOffset (b), Bank_Program::bankSize), state.bankSet.bankList[b]->getBankData());
            else
                EXPECT_EQ (factoryBank (factoryOfUserBank[b]), state.bankSet.bankList[b]->getBankData());

            // Every bank is whole: no bank is ever left without programs.
            EXPECT_EQ (256, state.bankSet.bankList[b]->getProgramData (127).size());
        }
    }
}

TEST_F (UserBankFileTest, AFailedRewriteLeavesTheOldFileIntact)
{
    const auto image = distinctImage (UserBankFileStore::fileSize);
    writeBankFile (image);

    MidiCntrState state;
    state.bankSet.bankList[0]->setProgramData (0, distinctRecord (1234));

    {
        // The limit is below the size of a whole file, so the write starts and then fails partway.
        // It ends with the scope, before the later writeFile() that has to succeed.
        const ScopedFileSizeLimit limit (60000);
        EXPECT_FALSE (state.bankSet.writeFile());
    }

    juce::MemoryBlock onDisk;
    ASSERT_TRUE (file.loadFileAsData (onDisk));
    EXPECT_EQ (image, onDisk);
    // A temporary file left behind by the failed write would raise this count.
    EXPECT_EQ (2, entriesBesideTheLockFile (file.getParentDirectory()).size());

    // The same instance tries again without a new change, so the failed attempt must not have
    // marked the change as stored.
    EXPECT_TRUE (state.bankSet.writeFile());
    juce::MemoryBlock rewritten;
    ASSERT_TRUE (file.loadFileAsData (rewritten));
    EXPECT_EQ (distinctRecord (1234), slice (rewritten, slotOffset (0), 256));
}

TEST_F (UserBankFileTest, TextToBlockWritesOneBytePerCharacter)
{
    // The two UTF-8 bytes c3 a9 are one character, U+00E9, so three characters give three bytes.
    // The z also ends the hex escape, since a letter from a to f there would be read as part of
    // it.
    const auto block = MidiCntrState::textToBlock (juce::String::fromUTF8 ("a\xc3\xa9z"));
    ASSERT_EQ ((size_t) 3, block.getSize());
    EXPECT_EQ (0xE9, (int) static_cast<const juce::uint8*> (block.getData())[1]);

    // The zero in the middle shows that the bytes are copied by count and not up to a terminator.
    const juce::Array<juce::uint8> bytes { 1, 2, 0, 255 };
    EXPECT_EQ (juce::MemoryBlock (bytes.getRawDataPointer(), 4), MidiCntrState::bytesToBlock (bytes));
}

//==================================================================================================
// Files the user may have in the bank file's place, each loaded, then changed or not, then closed:
// the user's bytes always survive, in the file or in its one backup; a change made is in the
// file; nothing else in the folder moves.
namespace
{
// Each value has a row in startCases and a branch in makeStart, so a new one needs both, along
// with a look at the special cases in the test that runs them.
enum class Start
{
    missing, empty, pipe, linkToNowhere, folder, bytes1000, bytes1001, bytes50000, bytes8M,
    randomLength, randomWhole, linkToWhole, whole
};

struct StartCase
{
    const char* name;
    Start start;
    /** How many leading user banks the start-up takes from the file. */
    int banksFromFile;
    /** The file is a whole one of ours: closing never sets it aside. */
    bool whole;
};

// banksFromFile follows from slotOffset: 50,000 lies between 32782 and 65550, so one bank is
// whole, and the 77,777 random bytes pass 65550 but not 98318, so two are. The 8 MB file yields
// four banks but is not whole, so a change sets it aside. Random bytes of the right length count
// as whole although they are no real bank data.
const StartCase startCases[] = {
    { "missing", Start::missing, 0, false },
    { "empty", Start::empty, 0, false },
    { "a pipe", Start::pipe, 0, false },
    { "a link to nowhere", Start::linkToNowhere, 0, false },
    { "a folder", Start::folder, 0, false },
    { "1,000 bytes", Start::bytes1000, 0, false },
    { "1,001 bytes", Start::bytes1001, 0, false },
    { "50,000 bytes", Start::bytes50000, 1, false },
    { "8 MB", Start::bytes8M, 4, false },
    { "random bytes", Start::randomLength, 2, false },
    { "random bytes of the whole length", Start::randomWhole, 4, true },
    { "a link to a whole file", Start::linkToWhole, 4, true },
    { "a whole file", Start::whole, 4, true },
};

// The fixed seed gives the same bytes on each run, so a failure can be repeated.
juce::MemoryBlock randomBytes (int length, juce::int64 seed)
{
    juce::Random random (seed);
    juce::MemoryBlock bytes ((size_t) length);
    random.fillBitsRandomly (bytes.getData(), bytes.getSize());
    return bytes;
}

// The result of the load is dropped, so a file that can't be read looks like an empty one. Where
// that matters the caller checks the size.
juce::MemoryBlock contentsOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

/** The bytes as text for comparing: two empty memory blocks do not compare cleanly. */
std::string asText (const juce::MemoryBlock& bytes)
{
    // Giving the length keeps zero bytes in the comparison, where a plain C string would stop at
    // the first one.
    return { static_cast<const char*> (bytes.getData()), bytes.getSize() };
}

// Adds the odd starting points to the fixture. makeStart must run after SetUp, which gives it a
// place with nothing there yet, and before the instance is built.
class BankFileStartTest : public UserBankFileTest
{
protected:
    /** Makes the start; returns the bytes the user has there (empty for none). */
    juce::MemoryBlock makeStart (Start start)
    {
        const auto folder = file.getParentDirectory();
        EXPECT_TRUE (folder.createDirectory().wasOk());
        // The fixture object is reused for each round, so a target from an earlier case is cleared
        // here.
        linkTarget = juce::File();

        switch (start)
        {
            case Start::missing:        return {};
            case Start::empty:          return put ({});
            case Start::pipe:           EXPECT_EQ (0, ::mkfifo (file.getFullPathName().toRawUTF8(), 0600)); return {};
            // The target is a bare name, resolved against the link's own folder, where no such
            // file exists.
            case Start::linkToNowhere:  EXPECT_EQ (0, ::symlink ("gone.mph", file.getFullPathName().toRawUTF8())); return {};
            case Start::folder:         EXPECT_TRUE (file.getChildFile ("inside.txt").create().wasOk());
                                        EXPECT_TRUE (file.getChildFile ("inside.txt").replaceWithText ("the user's")); return {};
            case Start::bytes1000:      return put (distinctImage (1000));
            case Start::bytes1001:      return put (distinctImage (1001));
            case Start::bytes50000:     return put (distinctImage (50000));
            case Start::bytes8M:        return put (distinctImage (8 * 1024 * 1024));
            case Start::randomLength:   return put (randomBytes (77777, 5));
            case Start::randomWhole:    return put (randomBytes (UserBankFileStore::fileSize, 6));
            case Start::whole:          return put (distinctImage (UserBankFileStore::fileSize));
            case Start::linkToWhole:
            {
                // The target lives in another folder, so it adds no entry beside the bank file and
                // a save has to reach it through the link.
                linkTarget = makeTemporaryFolder ("quorix-linked").getChildFile ("banks.mph");
                const auto image = distinctImage (UserBankFileStore::fileSize);
                EXPECT_TRUE (linkTarget.replaceWithData (image.getData(), image.getSize()));
                EXPECT_EQ (0, ::symlink (linkTarget.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()));
                return image;
            }
        }

        return {};
    }

    // Hands the same bytes back, so makeStart can return them as the original. The stream is
    // closed on return, which makes the contents complete before an instance opens the file.
    juce::MemoryBlock put (const juce::MemoryBlock& bytes)
    {
        // replaceWithData deletes the file for no bytes.
        juce::FileOutputStream out (file);
        // The stream opens an existing file at its end, so the position goes back to 0 before
        // truncate() cuts there. Opening also creates the file, which is all the empty case needs.
        EXPECT_TRUE (out.openedOk() && out.setPosition (0) && out.truncate().wasOk());

        if (! bytes.isEmpty())
            out.write (bytes.getData(), bytes.getSize());

        return bytes;
    }

    /** Everything in the folder except the settings file, by name. */
    std::map<juce::String, juce::File> others() const
    {
        std::map<juce::String, juce::File> found;

        // Folders are asked for too, because in one case the thing in the bank file's place is a
        // folder.
        for (const auto& entry : entriesBesideTheLockFile (file.getParentDirectory(), juce::File::findFilesAndDirectories))
            if (entry.getFileName() != ControllerSettings::file().getFileName())
                found[entry.getFileName()] = entry;

        return found;
    }

    juce::File linkTarget;
};

/** Which file is at the place: a rewrite always makes a new one (temporary file and rename). */
ino_t identityOf (const juce::File& file)
{
    struct stat info {};
    // Follows links, so for a link this is the identity of its target. Zero stands for nothing
    // there.
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_ino : 0;
}

bool isSymbolicLinkEntry (const juce::File& file)
{
    struct stat info {};
    // Looks at the entry itself. A link to nowhere has no target to examine, so stat() would fail
    // on it.
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
}
}

TEST_F (BankFileStartTest, TheUsersBytesSurviveEveryStartAndAChangeReachesTheFile)
{
    const auto changed = distinctRecord (4242);
    constexpr int changedBank = 1;
    constexpr int changedProgram = 9;

    // Thirteen starts, each unchanged and changed, make 26 rounds.
    for (const auto& c : startCases)
        for (const bool change : { false, true })
        {
            SCOPED_TRACE (juce::String (c.name) + (change ? ", changed" : ", unchanged"));
            SetUp();
            const auto original = makeStart (c.start);
            // At most one file's length is kept, which trims the 8 MB case to the part that can
            // hold banks.
            const auto loadedImage = juce::Array<juce::uint8> (static_cast<const juce::uint8*> (original.getData()),
                                                               (int) juce::jmin ((size_t) UserBankFileStore::fileSize, original.getSize()));

            {
                MidiCntrState state;

                for (int b = 0; b < 4; ++b)
                    EXPECT_EQ (b < c.banksFromFile ? slice (original, slotOffset (b), Bank_Program::bankSize)
                                                   : factoryBank (factoryOfUserBank[b]),
                               state.bankSet.bankList[b]->getBankData()) << "bank " << b;

                if (change)
                    state.bankSet.bankList[changedBank]->setProgramData (changedProgram, changed);
            }

            const auto left = others();
            // A backup is expected when a change has to be stored and something other than a whole
            // file is in the way. With nothing there, or with a whole file, the place is simply
            // written.
            const bool setAside = change && c.start != Start::missing && ! c.whole;
            const bool created = c.start == Start::missing;
            ASSERT_EQ (setAside ? 2u : 1u, left.size());

            // The user's bytes: still in place, or in the one backup beside it.
            if (setAside)
            {
                // The size check above guarantees two entries, so the one that is not the bank
                // file is the backup, whichever sorts first.
                auto backup = left.begin()->second == file ? std::next (left.begin())->second : left.begin()->second;
                EXPECT_TRUE (backup.getFileName().startsWith (BankSet::file().getFileName() + "."));

                if (c.start == Start::folder)
                {
                    EXPECT_EQ (juce::String ("the user's"), backup.getChildFile ("inside.txt").loadFileAsString());
                }
                else if (c.start == Start::linkToNowhere)
                {
                    EXPECT_TRUE (isSymbolicLinkEntry (backup));
                }
                else if (c.start != Start::pipe)
                {
                    EXPECT_EQ (asText (original), asText (contentsOf (backup)));
                }
            }
            else if (! change && ! created)
            {
                // Nothing changed: nothing written, not even a whole file of ours.
                if (c.start == Start::folder)
                {
                    EXPECT_TRUE (file.getChildFile ("inside.txt").existsAsFile());
                }
                else if (c.start != Start::pipe && c.start != Start::linkToNowhere)
                {
                    EXPECT_EQ (asText (original), asText (contentsOf (file)));
                }
            }

            // Holds with and without a change: a save must go to the target and leave the link as
            // it was, not replace it with a plain file.
            if (c.start == Start::linkToWhole)
            {
                EXPECT_TRUE (isSymbolicLinkEntry (file));
                EXPECT_EQ (linkTarget, file.getLinkedTarget());
            }

            if (! change && ! created)
                continue;

            // What the instance wrote: the whole layout, the change, the banks it had loaded.
            const auto written = contentsOf (file);
            ASSERT_EQ ((size_t) UserBankFileStore::fileSize, written.getSize());

            for (int b = 0; b < 4; ++b)
            {
                auto expected = b < c.banksFromFile ? juce::Array<juce::uint8> (loadedImage.getRawDataPointer() + slotOffset (b), Bank_Program::bankSize)
                                                    : factoryBank (factoryOfUserBank[b]);

                // The change is laid over the bank that was loaded. Program 9 covers bytes 2304 to
                // 2559, and the rest of the bank must match what the instance began with.
                if (change && b == changedBank)
                    for (int i = 0; i < Bank_Program::recordSize; ++i)
                        expected.set (changedProgram * Bank_Program::recordSize + i, changed[i]);

                EXPECT_EQ (expected, slice (written, slotOffset (b), Bank_Program::bankSize)) << "bank " << b;
            }
        }
}

//==================================================================================================
// Several instances in one process, each changing a slot of its own, opened and closed in every
// order: every change survives.
namespace
{
// Owns one running instance. Resetting state closes it, which is when a change not yet stored is
// saved.
struct Instance
{
    std::unique_ptr<MidiCntrState> state;
    int bank = 0;
    int program = 0;
};

// Index 0 changes program 20 of U1, index 1 program 27 of U2 and index 2 program 34 of U3. The
// state must already exist.
void changeSlotOf (Instance& instance, int index)
{
    instance.bank = index;               // a bank each, U1 .. U3
    instance.program = 20 + index * 7;
    instance.state->bankSet.bankList[instance.bank]->setProgramData (instance.program, distinctRecord (900 + index));
}

void expectEveryChangeIn (const juce::File& file, int count)
{
    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    ASSERT_EQ ((size_t) UserBankFileStore::fileSize, written.getSize());

    // Repeats the bank, program and seed formulas of changeSlotOf, so the two must be changed
    // together. Indexes 0 to count - 1 are all expected, without gaps.
    for (int index = 0; index < count; ++index)
        EXPECT_EQ (distinctRecord (900 + index), slice (written, slotOffset (index) + (20 + index * 7) * 256, 256)) << "instance " << index;
}
}

TEST_F (UserBankFileTest, EveryInstancesChangeSurvivesWhateverOrderTheyCloseIn)
{
    for (const int count : { 2, 3 })
    {
        std::vector<int> closing (count);
        // Starts in ascending order, which next_permutation needs in order to visit all orders:
        // two for two instances, six for three.
        std::iota (closing.begin(), closing.end(), 0);

        do
        {
            SCOPED_TRACE (juce::String (count) + " instances, closed in the order " + juce::String (closing[0])
                          + juce::String (closing[1]) + (count > 2 ? juce::String (closing[2]) : juce::String()));
            SetUp();
            writeBankFile (distinctImage (UserBankFileStore::fileSize));
            std::vector<Instance> instances ((size_t) count);

            // All instances load before any of them changes a slot, so each holds an outdated copy
            // of the others' slots. Saving a whole bank set blindly would undo the changes of
            // those that closed earlier.
            for (auto& instance : instances)
                instance.state = std::make_unique<MidiCntrState>();

            for (int index = 0; index < count; ++index)
                changeSlotOf (instances[(size_t) index], index);

            for (const int index : closing)
                instances[(size_t) index].state.reset();

            expectEveryChangeIn (file, count);

            // And every slot nobody changed is still the user's.
            juce::MemoryBlock written;
            ASSERT_TRUE (file.loadFileAsData (written));
            const auto original = distinctImage (UserBankFileStore::fileSize);
            EXPECT_EQ (slice (original, slotOffset (3), Bank_Program::bankSize), slice (written, slotOffset (3), Bank_Program::bankSize));
        }
        while (std::next_permutation (closing.begin(), closing.end()));
    }
}

// Instances that open after others have closed, or while they run, as a user opens and closes
// projects: "+A" opens A and changes its slot, "-A" closes it.
TEST_F (UserBankFileTest, InstancesOpenedAndClosedInTurnKeepEachOthersChanges)
{
    // Each script closes what it opens, because the file is checked right after the last step. The
    // letters used must run from A without a gap, as the check covers all indexes up to the
    // highest one opened.
    const char* const scripts[] = {
        "+A -A +B -B",
        "+A +B -A -B",
        "+A +B -B -A",
        "+B +A -A +C -B -C",
        "+A +B -A +C -C -B",
    };

    for (const auto* script : scripts)
    {
        SCOPED_TRACE (script);
        SetUp();
        std::vector<Instance> instances (3);
        int opened = 0;

        for (const auto& step : juce::StringArray::fromTokens (script, false))
        {
            // The letter picks the place in the vector of three, so A, B and C are the names
            // available.
            const int index = step[1] - 'A';
            auto& instance = instances[(size_t) index];

            if (step[0] == '+')
            {
                instance.state = std::make_unique<MidiCntrState>();
                changeSlotOf (instance, index);
                opened = juce::jmax (opened, index + 1);
            }
            else
            {
                instance.state.reset();
            }
        }

        expectEveryChangeIn (file, opened);
    }
}

// The stale instance that never touched U1 is closed last; before, it wrote its copy back.
TEST_F (UserBankFileTest, AnInstanceThatChangedNothingWritesNothing)
{
    writeBankFile (distinctImage (UserBankFileStore::fileSize));
    // Opened before the other instance makes its change, so its copy of U1 is out of date when it
    // closes.
    auto idle = std::make_unique<MidiCntrState>();

    {
        MidiCntrState active;
        active.bankSet.bankList[0]->setProgramData (0, distinctRecord (31337));
    }

    const auto afterActive = identityOf (file);
    juce::MemoryBlock before;
    ASSERT_TRUE (file.loadFileAsData (before));

    idle.reset();

    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_EQ (before, after);
    EXPECT_EQ (distinctRecord (31337), slice (after, slotOffset (0), 256));
    EXPECT_EQ (afterActive, identityOf (file));   // not even the same bytes written again
}

// A change reaches the file soon after it was made, while the instance still runs: a host that
// is killed then loses nothing.
TEST_F (UserBankFileTest, AChangeIsWrittenSoonWithoutWaitingForTheClose)
{
    writeBankFile (distinctImage (UserBankFileStore::fileSize));
    MidiCntrState state;
    state.bankSet.bankList[2]->setProgramData (77, distinctRecord (555));

    // May run while the file is missing or incomplete. The size is tested before slicing, so a
    // short file gives false and the wait goes on.
    const auto holdsChange = [this]
    {
        juce::MemoryBlock written;
        return file.loadFileAsData (written) && written.getSize() == (size_t) UserBankFileStore::fileSize
               && slice (written, slotOffset (2) + 77 * 256, 256) == distinctRecord (555);
    };

    // The instance is still alive here, so its destructor cannot be what stored the change.
    EXPECT_TRUE (pumpMessagesUntil (holdsChange));
    EXPECT_FALSE (state.bankSet.fileStore.hasChanges (state.buildBankFileImage()));
}

//==================================================================================================
// Another host process holding the folder's lock while this instance starts, runs and closes:
// the start does not wait for it, the change is never written without it, and the change reaches
// the file all the same.
TEST_F (UserBankFileTest, ALockHeldByAnotherProcessLosesNoChangeAndIsNeverWrittenPast)
{
    writeBankFile (distinctImage (UserBankFileStore::fileSize));
    const auto untouched = identityOf (file);
    const auto change = distinctRecord (4711);
    // Kept behind a pointer so that the lock can be released at a chosen moment in the middle of a
    // scope.
    auto other = std::make_unique<LockingProcess> (file.getParentDirectory());
    ASSERT_TRUE (other->holds());

    {
        MidiCntrState closing;
        closing.bankSet.bankList[1]->setProgramData (33, change);
        EXPECT_FALSE (closing.bankSet.writeFile());
    }

    EXPECT_EQ (untouched, identityOf (file));

    {
        // A start while the change waits beside the file begins with it.
        MidiCntrState starting;
        EXPECT_EQ (change, starting.bankSet.bankList[1]->getProgramData (33));
        EXPECT_EQ (untouched, identityOf (file));
        // Released before the scope ends, so the closing instance can take the lock.
        other.reset();
    }

    MidiCntrState next;
    EXPECT_EQ (change, next.bankSet.bankList[1]->getProgramData (33));
    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_EQ (change, slice (written, slotOffset (1) + 33 * 256, 256));
    // The change is now in the bank file itself, so no copy of it may remain waiting beside it.
    EXPECT_TRUE (next.bankSet.fileStore.entries().pending().find().empty());
}

// A host closing many instances while another process holds the folder's lock: they share one
// wait, so the host stalls about a second in all (not a second per instance), and every
// instance's change waits beside the file for the next start.
TEST_F (UserBankFileTest, ClosingManyInstancesWhileTheLockIsHeldElsewhereStallsAboutASecondInAll)
{
    writeBankFile (distinctImage (UserBankFileStore::fileSize));
    constexpr int instances = 6;
    std::vector<std::unique_ptr<MidiCntrState>> states;

    for (int i = 0; i < instances; ++i)
    {
        states.push_back (std::make_unique<MidiCntrState>());
        states.back()->bankSet.bankList[0]->setProgramData (i, distinctRecord (900 + i));
    }

    // Taken after all the changes are made and before the first instance closes, so each close
    // meets the held lock.
    LockingProcess other (file.getParentDirectory());
    ASSERT_TRUE (other.holds());

    const auto start = juce::Time::getMillisecondCounterHiRes();
    // Runs the six destructors one after another on this thread, so the measured time is their
    // sum.
    states.clear();
    const auto closingMs = juce::Time::getMillisecondCounterHiRes() - start;

    // One shared wait and a little writing; a wait per instance would be six seconds.
    EXPECT_LT (closingMs, 3000.0);
    // The lock has to be free before the next start, which is to find all six changes.
    other.letGo();

    MidiCntrState next;

    for (int i = 0; i < instances; ++i)
        EXPECT_EQ (distinctRecord (900 + i), next.bankSet.bankList[0]->getProgramData (i)) << "instance " << i;
}

// Another program copies a restored user-bank file over this one, in place and slowly, while a
// change waits: the copy is waited for and the change goes on top of it; nothing is set aside.
TEST_F (UserBankFileTest, ARestoreCopiedInPlaceSlowlyIsWaitedForAndKept)
{
    writeBankFile (distinctImage (UserBankFileStore::fileSize));
    MidiCntrState state;
    const auto change = distinctRecord (5150);
    state.bankSet.bankList[2]->setProgramData (77, change);

    juce::MemoryBlock restored ((size_t) UserBankFileStore::fileSize);
    juce::Random (77).fillBitsRandomly (restored.getData(), restored.getSize());
    // Random bytes between the proper opening and closing texts make a complete file whose banks
    // differ from those the instance loaded.
    restored.copyFrom (UserBankFileStore::openingText(), 0, UserBankFileStore::openingSize);
    restored.copyFrom (UserBankFileStore::closingText(), (int) restored.getSize() - UserBankFileStore::closingSize,
                       UserBankFileStore::closingSize);

    std::atomic<bool> started { false };
    std::thread copy ([&]
    {
        // Truncating without replacing keeps the same file at the path, which drops to zero length
        // at once and then grows. Four banks in steps of 2048 bytes with 8 ms pauses take at least
        // half a second.
        const int out = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_TRUNC);

        for (size_t done = 0; out >= 0 && done < restored.getSize(); done += 2048)
        {
            const auto n = std::min ((size_t) 2048, restored.getSize() - done);
            (void) ::write (out, static_cast<const char*> (restored.getData()) + done, n);
            started = true;
            std::this_thread::sleep_for (std::chrono::milliseconds (8));
        }

        ::close (out);
        // Set here as well, so that a failed open does not leave the main thread spinning in its
        // wait.
        started = true;
    });

    while (! started)
        std::this_thread::yield();

    // An EXPECT and not an ASSERT: returning early would destroy a thread that has not been
    // joined, which ends the whole program.
    EXPECT_FALSE (state.bankSet.writeFile()) << "written during the copy";
    copy.join();
    EXPECT_TRUE (state.bankSet.writeFile());

    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    ASSERT_EQ (restored.getSize(), written.getSize());
    EXPECT_EQ (change, slice (written, slotOffset (2) + 77 * 256, 256));
    // Puts the change into the expected image too, so the next comparison covers the full file:
    // the restored bytes everywhere, apart from this one program.
    std::memcpy (static_cast<char*> (restored.getData()) + slotOffset (2) + 77 * 256, change.getRawDataPointer(), 256);
    EXPECT_EQ (restored, written);
    EXPECT_EQ (0, file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*.bak"));
}
