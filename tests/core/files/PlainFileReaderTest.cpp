// What a read may open: plain files only, never waiting on a pipe or a device; and the stamp that
// tells a file changed under the reader.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "core/files/PlainFileReader.h"
#include "tests/support/common/TestHome.h"

// Runs PlainFileReader against real paths of several kinds and checks the bytes, the end flag and
// the stamp it gives back. A refused path still goes through the read, which must then return
// nothing and leave the flag false. Stamps are taken after a read and compared between readers
// made before and after a change on disk.
TEST (PlainFileReaderTest, OpensPlainFilesOnlyAndNeverWaits)
{
    const auto folder = makeTemporaryFolder ("quorix-reader");
    const auto plain = folder.getChildFile ("plain.bin");
    const auto pipe = folder.getChildFile ("pipe");
    ASSERT_TRUE (plain.replaceWithText ("abc"));
    ASSERT_EQ (0, ::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600));
    // The link's target is relative, so it resolves inside the temporary folder; a link that leads
    // to a plain file opens like one.
    ASSERT_EQ (0, ::symlink ("plain.bin", folder.getChildFile ("link").getFullPathName().toRawUTF8()));

    const std::pair<juce::File, bool> cases[] = {
        { plain, true },
        { folder.getChildFile ("link"), true },
        { pipe, false },                     // a blocking open would wait here for a writer
        { juce::File ("/dev/zero"), false }, // a read would never end
        { juce::File ("/dev/null"), false },
        { folder, false },
        { folder.getChildFile ("missing"), false },
    };

    for (const auto& [file, opens] : cases)
    {
        SCOPED_TRACE (file.getFullPathName());
        PlainFileReader reader (file);
        EXPECT_EQ (opens, reader.isOpen());

        bool ended = false;
        const auto bytes = reader.readUpTo (10, ended);
        EXPECT_EQ (opens ? juce::String ("abc") : juce::String(), bytes.toString());
        EXPECT_EQ (opens, ended);
    }
}

TEST (PlainFileReaderTest, ReadsUpToTheBoundAndTellsWhetherTheFileEnded)
{
    const auto file = makeTemporaryFolder ("quorix-reader").getChildFile ("data.bin");
    ASSERT_TRUE (file.replaceWithText ("0123456789"));

    // With a limit of 10 the ten bytes fill the limit exactly and the end must still be reported;
    // with 9 one byte is left over, so the flag stays false.
    for (const auto& [limit, expected, ended] : { std::tuple<size_t, const char*, bool> { 4, "0123", false },
                                                  { 9, "012345678", false },
                                                  { 10, "0123456789", true },
                                                  { 5000, "0123456789", true } })
    {
        SCOPED_TRACE (limit);
        PlainFileReader reader (file);
        // Starts as the opposite of the expected answer, so a read that leaves the flag untouched
        // fails the row.
        bool endedHere = ! ended;
        EXPECT_EQ (juce::String (expected), reader.readUpTo (limit, endedHere).toString());
        EXPECT_EQ (ended, endedHere);
    }
}

TEST (PlainFileReaderTest, TheStampChangesWithTheFile)
{
    const auto file = makeTemporaryFolder ("quorix-reader").getChildFile ("data.bin");
    ASSERT_TRUE (file.replaceWithText ("first"));
    const auto stampOf = [&file]
    {
        PlainFileReader reader (file);
        bool ended = false;
        reader.readUpTo (100, ended);
        return reader.stamp();
    };

    const auto first = stampOf();
    // An untouched file must give equal stamps to two readers, or the inequalities below would
    // prove nothing.
    EXPECT_EQ (first, stampOf());

    ASSERT_TRUE (file.appendText ("+"));
    const auto grown = stampOf();
    EXPECT_NE (first, grown);

    // Replaced by another file of the same length.
    const auto other = file.getSiblingFile ("other.bin");
    // "first+" and "second" are both six bytes long, so size alone cannot reveal the replacement.
    ASSERT_TRUE (other.replaceWithText ("second"));
    ASSERT_TRUE (other.moveFileTo (file));
    EXPECT_NE (grown, stampOf());
}
