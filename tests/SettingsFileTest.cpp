/*
 * Checks how the controller state loads, repairs and saves its settings file, and how the file
 * writer replaces a file. A test usually puts text on disk, builds a MidiCntrState, whose
 * constructor reads it, and compares the entries and the values derived from them. The destructor
 * saves, so tests that look at a second start close the first state in a block of its own. Entries
 * are addressed by index, and the file holds them as text between marks.
 */
#include <gtest/gtest.h>

#include "MidiCntrState.h"
#include "SafeFileWriter.h"
#include "ScopedFileSizeLimit.h"
#include "TestHome.h"

namespace
{
// Builds file text with the class's own formatter. The marks themselves are pinned down by the
// literal strings in the parsing test.
juce::String wrapped (const juce::StringArray& entries)
{
    return MidiCntrState::formatSettings (entries);
}

// Entry i reads 1000 + i, so a value tells its own position: entry 49 is "1049".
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
    // The home is replaced before the path is asked for, so the tests work in a temporary folder
    // and not on the user's own settings.
    void SetUp() override
    {
        useTemporaryHome();
        file = MidiCntrState::settingsFile();
    }

    void writeSettingsFile (const juce::String& text)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        // The null line ending keeps line breaks as they are. The garbage text contains such
        // characters and is later compared with the file as a whole.
        ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
    }

    /** Default entries with some replaced, as a file this plug-in would have written. */
    static juce::StringArray defaultsWith (std::initializer_list<std::pair<int, juce::String>> changes)
    {
        juce::StringArray entries { "1.4.4", "-1", "-1", "-1", "100", "0", "", "", "1" };

        // Fills up to fifty entries, the number a first start writes. The changes come afterwards
        // and replace entries by index.
        while (entries.size() < 50)
            entries.add ("0");

        for (const auto& change : changes)
            entries.set (change.first, change.second);

        return entries;
    }

    juce::File file;
};
}

TEST_F (SettingsFileTest, FirstStartWritesTheFiftyDefaultsAndExtendsThemInMemory)
{
    // Makes sure that the file found below was written by the constructor; the state is still
    // alive then, so its destructor has not saved yet.
    ASSERT_FALSE (file.exists());

    MidiCntrState state;

    ASSERT_TRUE (file.existsAsFile());
    const auto text = file.loadFileAsString();
    // The texts take 16 characters for the first nine entries and 41 for the zeros, and each of
    // the 50 entries has four characters of marks: 16 + 41 + 200 = 257.
    EXPECT_EQ (257, text.length());
    EXPECT_EQ (wrapped (defaultsWith ({})), text);
    EXPECT_EQ (file.getParentDirectory(), settingsFolderUnderHome());
    EXPECT_FALSE (state.settingsInvalid);
    // Loading extends the fifty entries to 82 in memory. Entries 10, 17 and 42 also differ from
    // the file, where they are still "0".
    EXPECT_EQ (82, state.settings.size());
    EXPECT_EQ (juce::String ("333"), state.settings[10]);
    EXPECT_EQ (juce::String ("402"), state.settings[17]);
    EXPECT_EQ (1, state.channel);
    EXPECT_EQ (juce::String ("1"), state.settings[42]);
}

TEST_F (SettingsFileTest, SavingWritesAllEntriesAndTheyComeBackAtTheNextStart)
{
    {
        // Nothing is saved by hand here: the end of the block destroys the state, and that writes
        // the file.
        MidiCntrState state;
        state.settings.set (6, "1191");
        state.settings.set (42, "5");
    }

    const auto saved = MidiCntrState::parseSettings (file.loadFileAsString());
    EXPECT_EQ (82, saved.size());
    EXPECT_EQ (juce::String ("1191"), saved[6]);

    MidiCntrState again;
    EXPECT_FALSE (again.settingsInvalid);
    EXPECT_EQ (juce::String ("1191"), again.settings[6]);
    EXPECT_EQ (5, again.channel);
}

TEST_F (SettingsFileTest, UnusableFilesGiveDefaultsAndMarkTheSettingsInvalid)
{
    juce::String garbage;

    // The codes run from 1 to 250 and never reach 0, which would end the string. The two mark
    // characters are taken out further down, so no entry can form by chance.
    for (int i = 0; i < 5000; ++i)
        garbage << juce::String::charToString ((juce::juce_wchar) (1 + (i * 37) % 250));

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
        // Written anew in each round, since the state of the round before may have saved over the
        // file when it was destroyed.
        writeSettingsFile (content);

        MidiCntrState state;

        EXPECT_TRUE (state.settingsInvalid);
        EXPECT_EQ (juce::String ("1.4.4"), state.settings[0]);
        EXPECT_EQ (juce::String ("100"), state.settings[4]);
        EXPECT_EQ (82, state.settings.size());
        // The file is not rewritten while loading; only a save replaces it.
        EXPECT_EQ (content, file.loadFileAsString());
    }
}

TEST_F (SettingsFileTest, ParsingFollowsTheMarksAndSkipsWhatLiesBetween)
{
    struct Case { const char* text; juce::StringArray expected; };

    // Text between entries is dropped, as "xy" is in the first case, and an entry without its
    // closing mark is not returned. An empty entry still counts and keeps its place.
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

    // The parser has no limit of fifty; that belongs to loading, as the next test shows.
    const auto many = numberedEntries (500);
    EXPECT_EQ (many, MidiCntrState::parseSettings (wrapped (many)));
}

TEST_F (SettingsFileTest, OnlyTheFirstFiftyEntriesAreLoaded)
{
    writeSettingsFile (wrapped (numberedEntries (60)));

    MidiCntrState state;

    EXPECT_FALSE (state.settingsInvalid);
    EXPECT_EQ (juce::String ("1049"), state.settings[49]);
    // The file has "1050" here, so the "0" comes from the extension and not from the file.
    EXPECT_EQ (juce::String ("0"), state.settings[50]);
    EXPECT_EQ (82, state.settings.size());
}

TEST_F (SettingsFileTest, AFileWithFewerEntriesIsFilledUpWithZeros)
{
    // Four entries are enough for a valid file, whereas two are not.
    writeSettingsFile (wrapped ({ "1.4.4", "-1", "-1", "-1" }));

    MidiCntrState state;

    EXPECT_FALSE (state.settingsInvalid);
    // The missing entry becomes "0", not the "1" a first start would give it.
    EXPECT_EQ (juce::String ("0"), state.settings[8]);
    EXPECT_EQ (82, state.settings.size());
}

TEST_F (SettingsFileTest, ChannelEntryOutsideOneToSixteenFallsBackToChannelOne)
{
    struct Case { const char* entry; int channel; const char* stored; };

    // A number is read from the leading digits, so "7x" gives 7 and keeps its text. "abc" gives no
    // channel in range; on such a fallback the stored entry is corrected to "1" as well.
    const Case cases[] = { { "17", 1, "1" }, { "abc", 1, "1" }, { "0", 1, "1" }, { "-3", 1, "1" },
                           { "16", 16, "16" }, { "7x", 7, "7x" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.entry);
        writeSettingsFile (wrapped (defaultsWith ({ { 42, c.entry } })));

        MidiCntrState state;

        EXPECT_EQ (c.channel, state.channel);
        EXPECT_EQ (juce::String (c.stored), state.settings[42]);
    }
}

TEST_F (SettingsFileTest, LatencyEntriesAreReadOnceMarkedAndTheModeStartsAtZero)
{
    // The "333" in entry 10 marks the latencies as valid. Entries 11 to 16 fill the first six
    // places and entry 18 the seventh; entry 17 holds the mode, which is why it is missing from
    // the list.
    writeSettingsFile (wrapped (defaultsWith ({ { 10, "333" }, { 11, "4" }, { 12, "8" }, { 16, "9" },
                                                { 17, "150" }, { 18, "3" } })));

    MidiCntrState state;

    EXPECT_EQ ((juce::Array<int> { 4, 8, 0, 0, 0, 9, 3 }), state.latencies);
    // The mode starts at 0 even though the stored entry says 150 and keeps saying so.
    EXPECT_EQ (0, state.latencyMode);
    EXPECT_EQ (juce::String ("150"), state.settings[17]);
    state.setSampleRateIndex (48000);
    EXPECT_EQ (8, state.currentDelayMs());
}

TEST_F (SettingsFileTest, UnmarkedLatencyEntriesAreReset)
{
    // Entry 10 is the default "0" here, so the 50 and the 5 are discarded.
    writeSettingsFile (wrapped (defaultsWith ({ { 11, "50" }, { 17, "5" } })));

    MidiCntrState state;

    EXPECT_EQ ((juce::Array<int> { 0, 0, 0, 0, 0, 0, 0 }), state.latencies);
    EXPECT_EQ (juce::String ("0"), state.settings[11]);
    EXPECT_EQ (juce::String ("402"), state.settings[17]);
}

TEST_F (SettingsFileTest, SetLatencyStoresTheEntriesAndChoosesTheDelayOfTheSampleRate)
{
    MidiCntrState state;

    state.setLatency (0, { 5, 10, 0, 0, 0, 0, 0 });

    const juce::StringArray expected { "333", "5", "10", "0", "0", "0", "0", "0", "0" };
    juce::StringArray entries;

    for (int i = 10; i <= 18; ++i)
        entries.add (state.settings[i]);

    EXPECT_EQ (expected, entries);

    state.setSampleRateIndex (48000);
    EXPECT_EQ (10, state.currentDelayMs());
    state.setSampleRateIndex (44100);
    EXPECT_EQ (5, state.currentDelayMs());

    // The rate is still 44100, where 5 would apply in mode 0; mode 100 gives no delay. The short
    // list also leaves entry 18 at "0".
    state.setLatency (100, { 5, 10 });
    EXPECT_EQ (0, state.currentDelayMs());
    EXPECT_EQ (juce::String ("100"), state.settings[17]);
    EXPECT_EQ (juce::String ("0"), state.settings[18]);

    state.setLatency (0, { 5, 10 });
    state.setSampleRateIndex (96000);
    EXPECT_EQ (0, state.currentDelayMs());   // no delay stored for that rate
}

TEST_F (SettingsFileTest, AnUnwritableFolderGivesSilentDefaults)
{
    // A plain file where the folder should be: nothing can be created inside it, even by root.
    const auto folder = settingsFolderUnderHome();
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));

    {
        // The block ends before the last checks so that they cover the destructor's save too.
        MidiCntrState state;
        EXPECT_TRUE (state.settingsInvalid);
        EXPECT_EQ (82, state.settings.size());
        EXPECT_EQ (juce::String ("-1"), state.settings[1]);
    }

    EXPECT_TRUE (folder.existsAsFile());
    EXPECT_EQ (juce::String ("not a folder"), folder.loadFileAsString());
}

TEST_F (SettingsFileTest, AFailedSaveLeavesTheOldFileIntact)
{
    const auto original = wrapped (defaultsWith ({ { 6, "777" } }));
    writeSettingsFile (original);

    MidiCntrState state;
    state.settings.set (6, "888");

    {
        // The 82 entries need at least 328 characters for their marks alone, so a limit of 100
        // bytes breaks the save.
        const ScopedFileSizeLimit limit (100);
        state.readWriteSettings (1);
    }

    EXPECT_EQ (original, file.loadFileAsString());
    // No temporary file is left behind either (hidden ones included).
    EXPECT_EQ (1, file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*").size());

    // The limit ended with the block, and the same state can now save what it kept in memory.
    state.readWriteSettings (1);
    EXPECT_EQ (juce::String ("888"), MidiCntrState::parseSettings (file.loadFileAsString())[6]);
}

TEST (SafeFileWriterTest, ReplacesWholeOrNotAtAll)
{
    const auto home = useTemporaryHome();
    const auto target = home.getChildFile ("sub/folder/data.bin");
    const juce::String first ("first contents");

    // The folders "sub/folder" do not exist yet, so the writer has to create them. The character
    // count serves as byte count because the text is plain ASCII.
    ASSERT_TRUE (SafeFileWriter::replaceContents (target, first.toRawUTF8(), (size_t) first.length()));
    EXPECT_EQ (first, target.loadFileAsString());

    juce::MemoryBlock large (100000);
    large.fillWith (0x5A);

    {
        const ScopedFileSizeLimit limit (50000);
        EXPECT_FALSE (SafeFileWriter::replaceContents (target, large.getData(), large.getSize()));
    }

    EXPECT_EQ (first, target.loadFileAsString());
    EXPECT_EQ (1, target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*").size());

    EXPECT_TRUE (SafeFileWriter::replaceContents (target, large.getData(), large.getSize()));
    EXPECT_EQ ((juce::int64) large.getSize(), target.getSize());

    // A folder in the target's place is refused and stays a folder.
    EXPECT_FALSE (SafeFileWriter::replaceContents (home.getChildFile ("sub"), "x", 1));
    EXPECT_TRUE (home.getChildFile ("sub").isDirectory());
}
