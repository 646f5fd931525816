/*
 * Exercises the settings file through real files in a temporary home: how MidiCntrState loads,
 * corrects, merges and saves its numbered text entries, and how SafeFileWriter replaces contents
 * whole or not at all. A typical test writes a file, constructs a MidiCntrState, which loads it,
 * changes entries in memory, saves through readWriteSettings (1) or by destroying the instance,
 * and then parses the file again. The inner scopes are therefore part of the tests, because the
 * closing brace is what triggers the save on close. Two sizes recur: the defaults and the loaded
 * part are 50 entries, while a running instance holds 82. SettingsFileTest supplies the home, the
 * path and the default entries, and SettingsStartTest builds on it to put other things, such as
 * pipes, links and folders, in the file's place.
 */
#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

#include "core/controller/MidiCntrState.h"
#include "core/files/SafeFileWriter.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/core/files/LockingProcess.h"
#include "tests/support/core/files/ScopedFileSizeLimit.h"

namespace
{
// Expected texts come from the same formatter the program saves with, so comparisons against them
// check which entries are written. The marks themselves are pinned by the literal strings in the
// parsing test.
juce::String wrapped (const juce::StringArray& entries)
{
    return MidiCntrState::formatSettings (entries);
}

// Each value is its index plus 1000, so a value tells which entry it came from: "1049" can only be
// entry 49.
juce::StringArray numberedEntries (int count)
{
    juce::StringArray entries;

    for (int i = 0; i < count; ++i)
        entries.add (juce::String (i + 1000));

    return entries;
}

class SettingsFileTest : public ::testing::Test
{
protected:
    // The home is switched first because the settings file lies below it; asking for the path
    // earlier would give one under the previous home. Tests that loop over cases call this again
    // by hand to start each case from a fresh place.
    void SetUp() override
    {
        useTemporaryHome();
        file = ControllerSettings::file();
    }

    // The ASSERT macros leave only this helper when they fail, not the calling test, which goes on
    // after recording the failure.
    void writeSettingsFile (const juce::String& text)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
    }

    /** Default entries with some replaced, as a file this plug-in would have written. */
    static juce::StringArray defaultsWith (std::initializer_list<std::pair<int, juce::String>> changes)
    {
        // Entries 0 to 8 have their own defaults and the rest up to 49 are "0". Entries 6 and 7
        // are empty, not zero, so a test that expects an untouched entry 6 compares with an empty
        // text.
        juce::StringArray entries { "1.4.4", "-1", "-1", "-1", "100", "0", "", "", "1" };

        while (entries.size() < 50)
            entries.add ("0");

        // Replacing by index keeps the count at 50 as long as the indexes given stay below 50.
        for (const auto& change : changes)
            entries.set (change.first, change.second);

        return entries;
    }

    // The path of the settings file under the current temporary home, set anew by SetUp.
    juce::File file;
};
}

TEST_F (SettingsFileTest, FirstStartWritesTheFiftyDefaultsAndExtendsThemInMemory)
{
    // Guards the premise: with a file already there, the constructor would load it and not write
    // the defaults.
    ASSERT_FALSE (file.exists());

    MidiCntrState state;

    ASSERT_TRUE (file.existsAsFile());
    const auto text = file.loadFileAsString();
    // Worked out: 50 entries with four mark characters each make 200, entries 0 to 8 hold 5 + 2 +
    // 2 + 2 + 3 + 1 + 0 + 0 + 1 = 16 characters, and the 41 zeros after them bring the total to
    // 257.
    EXPECT_EQ (257, text.length());
    EXPECT_EQ (wrapped (defaultsWith ({})), text);
    EXPECT_EQ (file.getParentDirectory(), settingsFolderUnderHome());
    EXPECT_FALSE (state.controllerSettings.settingsInvalid);
    // From here on memory and file differ: the file keeps 50 entries, whereas the instance has
    // been extended to 82 and has filled in entries 10, 17 and 42, which are all "0" in the file.
    EXPECT_EQ (82, state.controllerSettings.settings.size());
    EXPECT_EQ (juce::String ("333"), state.controllerSettings.settings[10]);
    EXPECT_EQ (juce::String ("402"), state.controllerSettings.settings[17]);
    EXPECT_EQ (1, state.ports.channel);
    EXPECT_EQ (juce::String ("1"), state.controllerSettings.settings[42]);
}

TEST_F (SettingsFileTest, NamesOfTheFilesAndTheDefaultsOnDemand)
{
    EXPECT_EQ (MidiCntrState::versionText(), juce::String ("1.4.4"));
    EXPECT_EQ (MidiCntrState::settingsFileName(), juce::String ("mphcfgx4.dat"));
    EXPECT_EQ (MidiCntrState::bankFileName(), juce::String ("data_X4m.mph"));
    EXPECT_EQ (file.getFileName(), MidiCntrState::settingsFileName());

    MidiCntrState state;
    state.controllerSettings.settings.set (6, "1191");
    // Going back to the defaults also undoes the extension: the list compared here has 50 entries
    // again, not 82, and the changed entry 6 is empty.
    state.setDefaultSettings();
    EXPECT_EQ (state.controllerSettings.settings, defaultsWith ({}));
}

TEST_F (SettingsFileTest, TextFilesAreWrittenWholeAndReadBack)
{
    const auto entries = defaultsWith ({ { 6, "1191" } });
    const auto target = file.getSiblingFile ("written.dat");
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());

    // The folder has to exist before this call in the test, as the settings folder is not there
    // yet in a fresh home and no instance has been started to make it.
    ASSERT_TRUE (MidiCntrState::writeTextFile (target, MidiCntrState::formatSettings (entries)));
    EXPECT_EQ (MidiCntrState::readSettingsText (target), wrapped (entries));
    EXPECT_EQ (MidiCntrState::parseSettings (MidiCntrState::readSettingsText (target)), entries);
}

TEST_F (SettingsFileTest, ReadWriteSettingsSavesWithModeOneAndLoadsWithModeZero)
{
    MidiCntrState state;
    state.controllerSettings.settings.set (6, "777");
    state.readWriteSettings (1);
    EXPECT_EQ (MidiCntrState::parseSettings (file.loadFileAsString())[6], juce::String ("777"));

    // Memory is made to disagree with the file, so that the "777" found after the load can only
    // have come from the file.
    state.controllerSettings.settings.set (6, "1");
    state.readWriteSettings (0);
    EXPECT_EQ (state.controllerSettings.settings[6], juce::String ("777"));
}

TEST_F (SettingsFileTest, SavingWritesAllEntriesAndTheyComeBackAtTheNextStart)
{
    {
        // No save is called here; the destructor at the end of this scope writes the two changes.
        MidiCntrState state;
        state.controllerSettings.settings.set (6, "1191");
        state.controllerSettings.settings.set (42, "5");
    }

    const auto saved = MidiCntrState::parseSettings (file.loadFileAsString());
    // A save writes the extended list, so the file grows from the 50 entries of the first start to
    // 82.
    EXPECT_EQ (82, saved.size());
    EXPECT_EQ (juce::String ("1191"), saved[6]);

    MidiCntrState again;
    EXPECT_FALSE (again.controllerSettings.settingsInvalid);
    EXPECT_EQ (juce::String ("1191"), again.controllerSettings.settings[6]);
    EXPECT_EQ (5, again.ports.channel);
}

TEST_F (SettingsFileTest, UnusableFilesGiveDefaultsAndMarkTheSettingsInvalid)
{
    juce::String garbage;

    // Since 37 and 250 share no factor, the values run through all of 1 to 250 before repeating,
    // 20 times over 5000 steps. Zero never occurs, which matters because it would end the string
    // early.
    for (int i = 0; i < 5000; ++i)
        garbage << juce::String::charToString ((juce::juce_wchar) (1 + (i * 37) % 250));

    // All of these yield too little to be taken for settings. Two well-formed entries are still
    // too few, although four are accepted in the test for short files. The last text begins with a
    // closing mark, which ends the reading before any entry is found.
    const juce::String cases[] = {
        wrapped ({ "1", "2" }),   // two entries
        "^|1|^",                  // five characters
        "",                       // empty
        garbage.removeCharacters ("^|"),
        "|^|^|^|^|^|^|^|^^|",
    };

    for (const auto& content : cases)
    {
        SCOPED_TRACE (content.substring (0, 40));
        writeSettingsFile (content);

        // Nothing is changed in this instance, so its close does not write either, and the next
        // case can replace the same file.
        MidiCntrState state;

        EXPECT_TRUE (state.controllerSettings.settingsInvalid);
        EXPECT_EQ (juce::String ("1.4.4"), state.controllerSettings.settings[0]);
        EXPECT_EQ (juce::String ("100"), state.controllerSettings.settings[4]);
        EXPECT_EQ (82, state.controllerSettings.settings.size());
        // The file is not rewritten while loading; only a save replaces it.
        EXPECT_EQ (content, file.loadFileAsString());
    }
}

TEST_F (SettingsFileTest, ParsingFollowsTheMarksAndSkipsWhatLiesBetween)
{
    // An entry lies between "^|" and "|^", and text outside such a pair is ignored.
    struct Case { const char* text; juce::StringArray expected; };

    // In the first case "xy" lies between two entries and is skipped. In the second, "^||^" is an
    // entry with nothing in it and still counts, so the indexes of later entries do not shift. In
    // the third, "b" has no closing mark and is dropped, leaving "a" alone.
    const Case cases[] = {
        { "^|1|^xy^|2|^", { "1", "2" } },
        { "^||^^|7|^", { "", "7" } },
        { "^|a|^^|b", { "a" } },
        { "no marks at all", {} },
        { "^|-1|^^|x y|^^||^", { "-1", "x y", "" } },
        { "|^^|3|^", {} },   // a closing mark first ends the reading
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (c.expected, MidiCntrState::parseSettings (c.text));
    }

    // The parser itself has no limit of fifty; that limit belongs to the loading, as the next test
    // shows.
    const auto many = numberedEntries (500);
    EXPECT_EQ (many, MidiCntrState::parseSettings (wrapped (many)));
}

TEST_F (SettingsFileTest, OnlyTheFirstFiftyEntriesAreLoaded)
{
    writeSettingsFile (wrapped (numberedEntries (60)));

    MidiCntrState state;

    EXPECT_FALSE (state.controllerSettings.settingsInvalid);
    // Entry 49 is the last one taken from the file. Entry 50 would be "1050" if it were loaded,
    // but it has the "0" of the extension.
    EXPECT_EQ (juce::String ("1049"), state.controllerSettings.settings[49]);
    EXPECT_EQ (juce::String ("0"), state.controllerSettings.settings[50]);
    EXPECT_EQ (82, state.controllerSettings.settings.size());
}

TEST_F (SettingsFileTest, AFileWithFewerEntriesIsFilledUpWithZeros)
{
    // Four entries are enough for the file to count as valid. The missing ones become "0" and not
    // their defaults: entry 8 would be "1" in a default list.
    writeSettingsFile (wrapped ({ "1.4.4", "-1", "-1", "-1" }));

    MidiCntrState state;

    EXPECT_FALSE (state.controllerSettings.settingsInvalid);
    EXPECT_EQ (juce::String ("0"), state.controllerSettings.settings[8]);
    EXPECT_EQ (82, state.controllerSettings.settings.size());
}

TEST_F (SettingsFileTest, ChannelEntryOutsideOneToSixteenFallsBackToChannelOne)
{
    struct Case { const char* entry; int channel; const char* stored; };

    // An entry that gives no number from 1 to 16 is corrected in the stored text too, so "17"
    // becomes "1". An accepted entry keeps its text as it was: "7x" is read as 7 but stays "7x".
    const Case cases[] = { { "17", 1, "1" }, { "abc", 1, "1" }, { "0", 1, "1" }, { "-3", 1, "1" },
                           { "16", 16, "16" }, { "7x", 7, "7x" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.entry);
        writeSettingsFile (wrapped (defaultsWith ({ { 42, c.entry } })));

        MidiCntrState state;

        EXPECT_EQ (c.channel, state.ports.channel);
        EXPECT_EQ (juce::String (c.stored), state.controllerSettings.settings[42]);
    }
}

TEST_F (SettingsFileTest, LatencyEntriesAreReadOnceMarkedAndTheModeStartsAtZero)
{
    // Entry 10 is the mark: with "333" there, the latencies are taken from entries 11 to 16 and
    // 18. Entry 17 holds the mode and is left out of the list, which is why the 3 of entry 18 ends
    // up as the seventh latency.
    writeSettingsFile (wrapped (defaultsWith ({ { 10, "333" }, { 11, "4" }, { 12, "8" }, { 16, "9" },
                                                { 17, "150" }, { 18, "3" } })));

    MidiCntrState state;

    EXPECT_EQ ((juce::Array<int> { 4, 8, 0, 0, 0, 9, 3 }), state.ports.latencies);
    // The stored mode "150" stays in entry 17 but is not taken over at the start. Were it in
    // force, the delay might not be the 8 expected for 48000 below.
    EXPECT_EQ (0, state.ports.latencyMode);
    EXPECT_EQ (juce::String ("150"), state.controllerSettings.settings[17]);
    // 48000 picks the second latency, which came from entry 12.
    state.ports.setSampleRateIndex (48000);
    EXPECT_EQ (8, state.ports.currentDelayMs());
}

TEST_F (SettingsFileTest, UnmarkedLatencyEntriesAreReset)
{
    // Entry 10 keeps its default "0" here, so the mark is absent. The 50 in entry 11 is then not
    // trusted as a latency and is cleared, and entry 17 becomes "402" whatever it held.
    writeSettingsFile (wrapped (defaultsWith ({ { 11, "50" }, { 17, "5" } })));

    MidiCntrState state;

    EXPECT_EQ ((juce::Array<int> { 0, 0, 0, 0, 0, 0, 0 }), state.ports.latencies);
    EXPECT_EQ (juce::String ("0"), state.controllerSettings.settings[11]);
    EXPECT_EQ (juce::String ("402"), state.controllerSettings.settings[17]);
}

TEST_F (SettingsFileTest, SetLatencyStoresTheEntriesAndChoosesTheDelayOfTheSampleRate)
{
    MidiCntrState state;

    state.setLatency (0, { 5, 10, 0, 0, 0, 0, 0 });

    // Entries 10 to 18 in order: the mark, six latencies, the mode in entry 17, and the seventh
    // latency in entry 18.
    const juce::StringArray expected { "333", "5", "10", "0", "0", "0", "0", "0", "0" };
    juce::StringArray entries;

    for (int i = 10; i <= 18; ++i)
        entries.add (state.controllerSettings.settings[i]);

    EXPECT_EQ (expected, entries);

    state.ports.setSampleRateIndex (48000);
    EXPECT_EQ (10, state.ports.currentDelayMs());
    state.ports.setSampleRateIndex (44100);
    EXPECT_EQ (5, state.ports.currentDelayMs());

    // With mode 100 the delay is 0 although 5 is passed for 44100, the rate still selected. The
    // list may also be shorter than seven; entry 18, which has no value in it, is stored as "0".
    state.setLatency (100, { 5, 10 });
    EXPECT_EQ (0, state.ports.currentDelayMs());
    EXPECT_EQ (juce::String ("100"), state.controllerSettings.settings[17]);
    EXPECT_EQ (juce::String ("0"), state.controllerSettings.settings[18]);

    state.setLatency (0, { 5, 10 });
    state.ports.setSampleRateIndex (96000);
    EXPECT_EQ (0, state.ports.currentDelayMs());   // no delay stored for that rate
}

TEST_F (SettingsFileTest, AnUnwritableFolderGivesSilentDefaults)
{
    // A plain file where the folder should be: nothing can be created inside it, even by root.
    const auto folder = settingsFolderUnderHome();
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));

    {
        MidiCntrState state;
        EXPECT_TRUE (state.controllerSettings.settingsInvalid);
        EXPECT_EQ (82, state.controllerSettings.settings.size());
        EXPECT_EQ (juce::String ("-1"), state.controllerSettings.settings[1]);
    }

    // Checked after the instance has closed, so that both the start and the close are shown to
    // leave the plain file alone.
    EXPECT_TRUE (folder.existsAsFile());
    EXPECT_EQ (juce::String ("not a folder"), folder.loadFileAsString());
}

TEST_F (SettingsFileTest, AFailedSaveLeavesTheOldFileIntact)
{
    const auto original = wrapped (defaultsWith ({ { 6, "777" } }));
    writeSettingsFile (original);

    MidiCntrState state;
    state.controllerSettings.settings.set (6, "888");

    {
        // Far less than the save needs: the 82 entries take 328 characters for their marks alone,
        // so the write is bound to fail partway.
        const ScopedFileSizeLimit limit (100);
        state.readWriteSettings (1);
    }

    EXPECT_EQ (original, file.loadFileAsString());
    // No temporary file is left behind either (hidden ones included).
    EXPECT_EQ (1, entriesBesideTheLockFile (file.getParentDirectory()).size());

    // With the limit gone, the same instance saves again without the entry being set a second
    // time: a failed save must not make it forget that entry 6 is still to be written.
    state.readWriteSettings (1);
    EXPECT_EQ (juce::String ("888"), MidiCntrState::parseSettings (file.loadFileAsString())[6]);
}

TEST (SafeFileWriterTest, ReplacesWholeOrNotAtAll)
{
    const auto home = useTemporaryHome();
    // Neither "sub" nor "folder" exists yet, so the first write also has to create the folders
    // above the file.
    const auto target = home.getChildFile ("sub/folder/data.bin");
    const juce::String first ("first contents");

    ASSERT_TRUE (SafeFileWriter::replaceContents (target, first.toRawUTF8(), (size_t) first.length()));
    EXPECT_EQ (first, target.loadFileAsString());

    juce::MemoryBlock large (100000);
    large.fillWith (0x5A);

    {
        // Half of the new contents fits under the limit. The inner scope lifts the limit again
        // before the write that has to succeed.
        const ScopedFileSizeLimit limit (50000);
        EXPECT_FALSE (SafeFileWriter::replaceContents (target, large.getData(), large.getSize()));
    }

    EXPECT_EQ (first, target.loadFileAsString());
    EXPECT_EQ (1, entriesBesideTheLockFile (target.getParentDirectory()).size());

    EXPECT_TRUE (SafeFileWriter::replaceContents (target, large.getData(), large.getSize()));
    EXPECT_EQ ((juce::int64) large.getSize(), target.getSize());

    // A folder in the target's place is refused, and it must still be there afterwards.
    EXPECT_FALSE (SafeFileWriter::replaceContents (home.getChildFile ("sub"), "x", 1));
    EXPECT_TRUE (home.getChildFile ("sub").isDirectory());
}

//==================================================================================================
// Files the user may have in the settings file's place, each loaded, then changed or not, then
// closed: the user's bytes survive, in the file or in its one backup; a change made is in the
// file; nothing else in the folder moves.
namespace
{
enum class SettingsStart { missing, empty, pipe, linkToNowhere, folder, twoEntries, huge, random, linkToValid, valid };

// One row of the table below: what lies in the file's place and how the start and a later save
// should treat it.
struct SettingsStartCase
{
    const char* name;
    SettingsStart start;
    bool invalid;     // what the start-up reports
    bool usable;      // a file of ours: never set aside
};

// A missing file counts as usable, since the start writes the defaults and there is nothing to
// keep. A link follows what it leads to: one to a good file is loaded like that file, one to
// nowhere is invalid.
const SettingsStartCase settingsStartCases[] = {
    { "missing", SettingsStart::missing, false, true },
    { "empty", SettingsStart::empty, true, false },
    { "a pipe", SettingsStart::pipe, true, false },
    { "a link to nowhere", SettingsStart::linkToNowhere, true, false },
    { "a folder", SettingsStart::folder, true, false },
    { "two entries", SettingsStart::twoEntries, true, false },
    { "8 MB of entries", SettingsStart::huge, true, false },
    { "random bytes", SettingsStart::random, true, false },
    { "a link to a file of ours", SettingsStart::linkToValid, false, true },
    { "a file of ours", SettingsStart::valid, false, true },
};

// Follows links, as loading does. It must not be called on a pipe, where reading would wait for a
// writer.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

/** The bytes as text for comparing: two empty memory blocks do not compare cleanly. */
std::string asText (const juce::MemoryBlock& bytes)
{
    // The size is passed along, so a zero byte inside the data does not cut the text short.
    return { static_cast<const char*> (bytes.getData()), bytes.getSize() };
}

// Uses lstat, which looks at the entry itself and not at what it leads to, so a link whose target
// is gone is still recognised.
bool isLinkEntry (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
}

// The inode number tells whether the same file still stands at the path: a file that is replaced
// by another one changes it even if the bytes are equal. Gives 0 if there is nothing to look at.
ino_t identityOf (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_ino : 0;
}

class SettingsStartTest : public SettingsFileTest
{
protected:
    // Puts the given start in the file's place and returns the bytes that must survive. For a
    // missing file, a pipe, a link to nowhere and a folder it returns an empty block, and the test
    // checks those in other ways. EXPECT is used because an ASSERT cannot leave a function that
    // returns a value.
    juce::MemoryBlock makeStart (SettingsStart start)
    {
        EXPECT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        const auto ours = wrapped (defaultsWith ({ { 6, "640" }, { 44, "1" } }));

        switch (start)
        {
            case SettingsStart::missing:       return {};
            case SettingsStart::empty:         return put ("");
            case SettingsStart::pipe:          EXPECT_EQ (0, ::mkfifo (file.getFullPathName().toRawUTF8(), 0600)); return {};
            case SettingsStart::linkToNowhere: EXPECT_EQ (0, ::symlink ("gone.dat", file.getFullPathName().toRawUTF8())); return {};
            case SettingsStart::folder:        EXPECT_TRUE (file.getChildFile ("inside.txt").create().wasOk());
                                        EXPECT_TRUE (file.getChildFile ("inside.txt").replaceWithText ("the user's")); return {};
            case SettingsStart::twoEntries:    return put (wrapped ({ "1.4.4", "3" }));
            // The text has opening marks but never a closing one, so no entry is ever completed.
            case SettingsStart::random:        return put (juce::String::repeatedString ("r4nd0m ^| bytes ", 40));
            case SettingsStart::valid:         return put (ours);
            case SettingsStart::huge:
            {
                juce::String text = ours;

                // Doubling keeps the text well formed, so it is refused although its entries
                // parse. The 260 characters of the start text become 8,519,680 after 15 rounds,
                // the first length not below 8,388,608.
                while (text.length() < 8 * 1024 * 1024)
                    text << text;

                return put (text);
            }
            case SettingsStart::linkToValid:
            {
                // The target lives in a folder of its own, so the settings folder holds just the
                // link and the count of entries there stays the same as for a plain file.
                linkTarget = makeTemporaryFolder ("quorix-linked").getChildFile ("settings.dat");
                EXPECT_TRUE (linkTarget.replaceWithText (ours));
                EXPECT_EQ (0, ::symlink (linkTarget.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()));
                return bytesOf (linkTarget);
            }
        }

        return {};
    }

    juce::MemoryBlock put (const juce::String& text)
    {
        // replaceWithText deletes the file for an empty text.
        juce::FileOutputStream out (file);
        EXPECT_TRUE (out.openedOk() && out.setPosition (0) && out.truncate().wasOk());
        out.writeText (text, false, false, nullptr);
        out.flush();
        return bytesOf (file);
    }

    // What is in the settings folder by name, without the lock file and the bank file, which are
    // not part of what the test counts. Folders are included, because a folder may itself have
    // been set aside.
    std::map<juce::String, juce::File> entriesInFolder() const
    {
        std::map<juce::String, juce::File> found;

        for (const auto& entry : entriesBesideTheLockFile (file.getParentDirectory(), juce::File::findFilesAndDirectories))
            if (entry.getFileName() != BankSet::file().getFileName())
                found[entry.getFileName()] = entry;

        return found;
    }

    // Set by makeStart for the link to a valid file, and compared after the close to show that the
    // link still leads there.
    juce::File linkTarget;
};
}

TEST_F (SettingsStartTest, TheUsersBytesSurviveEveryStartAndAChangeReachesTheFile)
{
    for (const auto& c : settingsStartCases)
        for (const bool change : { false, true })
        {
            SCOPED_TRACE (juce::String (c.name) + (change ? ", changed" : ", unchanged"));
            // The framework runs SetUp once for the whole test, while each of the twenty
            // combinations needs a home without leftovers from the one before.
            SetUp();
            const auto original = makeStart (c.start);
            juce::StringArray held;

            {
                MidiCntrState state;
                EXPECT_EQ (c.invalid, state.controllerSettings.settingsInvalid);

                if (c.start == SettingsStart::valid || c.start == SettingsStart::linkToValid)
                {
                    EXPECT_EQ (juce::String ("640"), state.controllerSettings.settings[6]);
                }

                if (change)
                    state.controllerSettings.settings.set (47, "1");

                // Taken before the close, as the list is gone with the instance and the file is
                // compared with it below.
                held = state.controllerSettings.settings;
            }

            const auto left = entriesInFolder();
            // An unusable start is moved out of the way only when there is something to write.
            // Without a change it stays where it is, even though the start reported it as invalid.
            const bool setAside = change && ! c.usable;
            // An ASSERT, because the lines below take the first and perhaps the second entry of
            // the map and need them to exist.
            ASSERT_EQ (setAside ? 2u : 1u, left.size());

            if (setAside)
            {
                // Takes whichever of the two entries is not the settings file, without relying on
                // how the names sort.
                const auto backup = left.begin()->second == file ? std::next (left.begin())->second : left.begin()->second;
                EXPECT_TRUE (backup.getFileName().startsWith (ControllerSettings::file().getFileName() + "."));

                if (c.start == SettingsStart::folder)
                {
                    EXPECT_EQ (juce::String ("the user's"), backup.getChildFile ("inside.txt").loadFileAsString());
                }
                else if (c.start == SettingsStart::linkToNowhere)
                {
                    // A link to nowhere has no bytes to compare; what must survive is the link
                    // itself. The pipe is left out of the byte comparison below because reading it
                    // would block.
                    EXPECT_TRUE (isLinkEntry (backup));
                }
                else if (c.start != SettingsStart::pipe)
                {
                    EXPECT_EQ (asText (original), asText (bytesOf (backup)));
                }
            }

            if (c.start == SettingsStart::linkToValid)
            {
                // The save has to go through the link. Renaming a new file over it would leave the
                // user's real file outdated and the link lost.
                EXPECT_TRUE (isLinkEntry (file));
                EXPECT_EQ (linkTarget, file.getLinkedTarget());
            }

            if (change)
            {
                // Every entry the instance held, its change among them.
                EXPECT_EQ (wrapped (held), file.loadFileAsString());
                EXPECT_EQ (juce::String ("1"), MidiCntrState::parseSettings (file.loadFileAsString())[47]);
            }
            else if (c.start == SettingsStart::missing)
            {
                EXPECT_EQ (wrapped (defaultsWith ({})), file.loadFileAsString());   // written at start-up only
            }
            else if (c.start == SettingsStart::folder)
            {
                EXPECT_TRUE (file.getChildFile ("inside.txt").existsAsFile());
            }
            else if (c.start != SettingsStart::pipe && c.start != SettingsStart::linkToNowhere)
            {
                EXPECT_EQ (asText (original), asText (bytesOf (file)));
            }
        }
}

//==================================================================================================
// Several instances, each changing an entry of its own, closed in every order.
TEST_F (SettingsFileTest, EveryInstancesEntrySurvivesWhateverOrderTheyCloseIn)
{
    // Each instance changes the entry with its own index, so a lost value shows which instance was
    // overruled.
    const std::pair<int, const char*> changes[] = { { 6, "777" }, { 44, "1" }, { 47, "1" } };

    for (const int count : { 2, 3 })
    {
        std::vector<int> closing (count);
        // next_permutation stops at the last sorted order, so starting from 0, 1, 2 is what makes
        // it cover all of them: 2 orders for two instances and 6 for three.
        std::iota (closing.begin(), closing.end(), 0);

        do
        {
            SCOPED_TRACE (juce::String (count) + " instances, order " + juce::String (closing[0]) + juce::String (closing[1])
                          + (count > 2 ? juce::String (closing[2]) : juce::String()));
            SetUp();
            writeSettingsFile (wrapped (defaultsWith ({})));
            std::vector<std::unique_ptr<MidiCntrState>> instances;

            // All instances load before any of them changes something, so each holds old values
            // for the others' entries. If instance 1 closes first and stores entry 44, instance 0
            // still has "0" there, and writing its whole list would undo that.
            for (int i = 0; i < count; ++i)
                instances.push_back (std::make_unique<MidiCntrState>());

            for (int i = 0; i < count; ++i)
                instances[(size_t) i]->controllerSettings.settings.set (changes[i].first, changes[i].second);

            for (const int index : closing)
                instances[(size_t) index].reset();

            const auto saved = MidiCntrState::parseSettings (file.loadFileAsString());
            ASSERT_EQ (82, saved.size());

            // With two instances the third change is not made, and entry 47 must still have its
            // default "0".
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ (juce::String (i < count ? changes[i].second : "0"), saved[changes[i].first]) << "entry " << changes[i].first;
        }
        while (std::next_permutation (closing.begin(), closing.end()));
    }
}

// Start-up corrects a channel entry outside 1 to 16 and unmarked latency entries in memory; those
// corrections are written with an instance's own changes, but never over what another instance
// stored in the meantime.
TEST_F (SettingsFileTest, StartUpCorrectionsNeverOverruleAnotherInstancesEntries)
{
    struct Case { const char* name; bool otherChangesToo; bool otherClosesLast; };

    const Case cases[] = {
        { "idle other closes last", false, true },
        { "idle other closes first", false, false },
        { "busy other closes last", true, true },
        { "busy other closes first", true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SetUp();
        // Both corrections apply at the start: channel "0" becomes "1", and the 50 in entry 11 is
        // cleared because entry 10 has no mark.
        writeSettingsFile (wrapped (defaultsWith ({ { 42, "0" }, { 11, "50" } })));

        auto channelSetter = std::make_unique<MidiCntrState>();
        auto other = std::make_unique<MidiCntrState>();
        EXPECT_EQ (juce::String ("1"), other->controllerSettings.settings[42]);

        channelSetter->controllerSettings.settings.set (42, "5");
        // Writes the mark "333" into entry 10 as well as the 9 into entry 11. Both must survive
        // together, since a latency without its mark would be reset at the next start.
        channelSetter->setLatency (0, { 9, 0, 0, 0, 0, 0, 0 });

        if (c.otherChangesToo)
            other->controllerSettings.settings.set (6, "900");

        if (c.otherClosesLast)
        {
            // The risky order: the other instance still holds its corrected "1" for the channel
            // and "0" for entry 11, and must not write these over the "5" and "9" just stored.
            channelSetter.reset();
            other.reset();
        }
        else
        {
            other.reset();
            channelSetter.reset();
        }

        const auto saved = MidiCntrState::parseSettings (file.loadFileAsString());
        EXPECT_EQ (juce::String ("5"), saved[42]);
        EXPECT_EQ (juce::String ("333"), saved[10]);
        EXPECT_EQ (juce::String ("9"), saved[11]);
        EXPECT_EQ (juce::String (c.otherChangesToo ? "900" : ""), saved[6]);

        MidiCntrState next;
        EXPECT_EQ (5, next.ports.channel);
        EXPECT_EQ (9, next.ports.latencies[0]);
    }
}

// A lone instance writes exactly what it always did: its corrected entries, all 82 of them.
TEST_F (SettingsFileTest, ALoneInstanceSavesItsWholeCorrectedSettings)
{
    writeSettingsFile (wrapped (defaultsWith ({ { 42, "abc" }, { 11, "50" }, { 1, "2" }, { 3, "2" } })));
    juce::StringArray held;

    {
        MidiCntrState state;
        state.controllerSettings.settings.set (7, "480");
        // Already includes the corrections made while loading, among them entry 3, which was "2"
        // in the file and is "0" here.
        held = state.controllerSettings.settings;
    }

    EXPECT_EQ (juce::String ("1"), held[42]);
    EXPECT_EQ (juce::String ("0"), held[11]);
    EXPECT_EQ (juce::String ("0"), held[3]);
    // Only entry 7 was changed by hand, yet the corrections go into the file with it, as no other
    // instance has stored anything in between.
    EXPECT_EQ (wrapped (held), file.loadFileAsString());
}

TEST_F (SettingsFileTest, AnInstanceThatChangedNothingLeavesTheFileAlone)
{
    writeSettingsFile (wrapped (defaultsWith ({ { 42, "0" } })));
    // The number is compared as well as the text: it shows a replacement by equal bytes, while the
    // text shows a change made in place.
    const auto before = identityOf (file);

    {
        MidiCntrState state;
        EXPECT_EQ (juce::String ("1"), state.controllerSettings.settings[42]);
    }

    EXPECT_EQ (before, identityOf (file));
    // The corrected channel "1" stayed in memory; a correction alone is no reason to write.
    EXPECT_EQ (wrapped (defaultsWith ({ { 42, "0" } })), file.loadFileAsString());
}

TEST_F (SettingsFileTest, AChangeIsWrittenSoonWithoutWaitingForTheClose)
{
    MidiCntrState state;
    state.controllerSettings.settings.set (6, "1500");

    // The instance is still alive, so the value cannot come from the save on close; it has to be
    // written while the messages are pumped.
    EXPECT_TRUE (pumpMessagesUntil ([this] { return MidiCntrState::parseSettings (file.loadFileAsString())[6] == "1500"; }));
    EXPECT_EQ (82, MidiCntrState::parseSettings (file.loadFileAsString()).size());
}

// The MIDI setup saved, and the instance closed, while another host process holds the folder's
// lock: nothing is written past the lock, and the next start has the entries.
TEST_F (SettingsFileTest, EntriesSavedWhileAnotherProcessHoldsTheLockReachTheNextStart)
{
    writeSettingsFile (wrapped (defaultsWith ({ { 42, "3" } })));
    const auto untouched = identityOf (file);

    {
        // Declared before the instance and so destroyed after it: the lock is still held while the
        // instance closes, which puts both the explicit save and the one on close behind it.
        LockingProcess other (file.getParentDirectory());
        ASSERT_TRUE (other.holds());
        MidiCntrState state;
        state.controllerSettings.settings.set (44, "1");
        state.controllerSettings.settings.set (6, "1500");
        state.readWriteSettings (1);
    }

    // Neither of the two saves replaced the file while the lock was held.
    EXPECT_EQ (untouched, identityOf (file));

    // This start must bring the waiting entries into memory and, as the text read below shows,
    // into the file too, with the channel "3" from the file kept.
    MidiCntrState next;
    EXPECT_EQ (juce::String ("1"), next.controllerSettings.settings[44]);
    EXPECT_EQ (juce::String ("1500"), next.controllerSettings.settings[6]);
    EXPECT_EQ (juce::String ("3"), next.controllerSettings.settings[42]);
    const auto saved = MidiCntrState::parseSettings (file.loadFileAsString());
    EXPECT_EQ (juce::String ("1"), saved[44]);
    EXPECT_EQ (juce::String ("1500"), saved[6]);
}

//==================================================================================================
// A settings file this plug-in cannot read whole as its format: what it does not read is never
// dropped by the next write, which either keeps it entry for entry or sets the file aside first.

namespace
{
/** The other files in the settings folder, by name and size. */
juce::String otherFilesBeside (const juce::File& file)
{
    juce::String all;

    for (const auto& entry : file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*"))
        if (entry != file)
            all << entry.getFileName() << " (" << entry.getSize() << " bytes) ";

    return all;
}
}

TEST_F (SettingsFileTest, EntriesBeyondTheFiftyLoadedAreKeptByAWrite)
{
    auto written = defaultsWith ({ { 42, "5" } });

    // Values unlike the "0" that an instance holds for entries 50 and up, so a save that wrote its
    // own list over them would be noticed.
    for (int i = 50; i < 60; ++i)
        written.add ("later" + juce::String (i));

    writeSettingsFile (wrapped (written));

    {
        MidiCntrState state;
        state.controllerSettings.settings.set (6, "1200");
        state.readWriteSettings (1);
    }

    const auto saved = MidiCntrState::parseSettings (file.loadFileAsString());
    // Not an exact count, as the instance holds 82 entries and may write those past the file's own
    // 60.
    ASSERT_GE (saved.size(), 60);
    EXPECT_EQ (juce::String ("1200"), saved[6]);
    EXPECT_EQ (juce::String ("5"), saved[42]);

    for (int i = 50; i < 60; ++i)
        EXPECT_EQ ("later" + juce::String (i), saved[i]) << "entry " << i;
}

TEST_F (SettingsFileTest, AFileWithAZeroByteInsideIsNeverReplacedByLess)
{
    // Entry 20 holds a zero byte; the channel and the switches come after it.
    const auto entries = defaultsWith ({ { 42, "7" }, { 44, "1" }, { 46, "1" } });
    auto bytes = MidiCntrState::formatSettings (entries).toStdString();
    juce::StringArray first20 (entries);
    // Leaves entries 0 to 19, whose formatted length is where entry 20 begins: 80 mark characters
    // and 27 of content give 107. The zero byte then goes to position 109, behind the two
    // characters of the opening mark.
    first20.removeRange (20, 50);
    const auto entry20 = (size_t) MidiCntrState::formatSettings (first20).length();
    ASSERT_EQ (std::string ("^|0|^"), bytes.substr (entry20, 5));
    bytes[entry20 + 2] = '\0';
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    // Written as raw bytes, because a juce::String would end at the zero and lose the entries
    // behind it.
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

    {
        MidiCntrState state;
        state.controllerSettings.settings.set (6, "1300");
        state.readWriteSettings (1);
    }

    // Entries 42 to 49 are either still in the file or kept, byte for byte, in a copy beside it.
    const auto saved = MidiCntrState::parseSettings (file.loadFileAsString());
    // Both outcomes are allowed: entries 42, 44 and 46 are carried over into the new file, or the
    // old file is kept whole beside it. Losing them from both places is what fails.
    const bool keptInTheFile = saved[42] == "7" && saved[44] == "1" && saved[46] == "1";
    bool keptBeside = false;

    for (const auto& entry : file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*"))
    {
        juce::MemoryBlock copy;   // a read appends to the block

        if (entry != file && entry.loadFileAsData (copy) && copy.getSize() == bytes.size()
            && memcmp (copy.getData(), bytes.data(), bytes.size()) == 0)
            keptBeside = true;
    }

    EXPECT_TRUE (keptInTheFile || keptBeside) << otherFilesBeside (file);
    EXPECT_EQ (juce::String ("1300"), saved[6]);
}
