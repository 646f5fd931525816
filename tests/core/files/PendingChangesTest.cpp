// The sets of changes that wait beside a shared file: what a set holds, which sets are found and
// in what order they apply, and what becomes of them once their changes are in the file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "core/files/PendingChanges.h"
#include "core/files/SafeFileWriter.h"
#include "tests/support/common/TestHome.h"

namespace
{
using Changes = PendingChanges::Changes;

class PendingChangesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = makeTemporaryFolder ("quorix-pending");
        place = folder.getChildFile ("entries.dat");
    }

    PendingChanges pending() const { return PendingChanges (place, 4096); }

    juce::StringArray namesInFolder() const
    {
        juce::StringArray names;

        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (file.getFileName());

        names.sort (false);
        return names;
    }

    juce::File folder, place;
};
}

TEST_F (PendingChangesTest, ASetComesBackAsItWasWritten)
{
    const Changes changes { { 3, "abc" }, { 0, "" }, { 511, std::string ("\0\xff", 2) } };
    EXPECT_EQ (changes, PendingChanges::decode (PendingChanges::encode (changes)));
    EXPECT_EQ (Changes(), PendingChanges::decode (PendingChanges::encode ({})));
}

TEST_F (PendingChangesTest, AnythingButAWholeSetIsNoSet)
{
    const auto whole = PendingChanges::encode ({ { 3, "abc" }, { 7, "de" } });

    const auto cut = [&whole] (size_t size) { return juce::MemoryBlock (whole.getData(), size); };
    auto longer = whole;
    longer.append ("x", 1);
    auto wrongTag = whole;
    static_cast<char*> (wrongTag.getData())[0] = 'q';
    auto bigIndex = PendingChanges::encode ({ { PendingChanges::indexLimit, "a" } });
    auto longEntry = whole;
    static_cast<char*> (longEntry.getData())[24] = 100;   // the first entry's length

    for (size_t size = 0; size < whole.getSize(); ++size)
        EXPECT_FALSE (PendingChanges::decode (cut (size)).has_value()) << size << " bytes";

    for (const auto* bytes : { &longer, &wrongTag, &bigIndex, &longEntry })
        EXPECT_FALSE (PendingChanges::decode (*bytes).has_value());
}

TEST_F (PendingChangesTest, SetsAreNamedAfterTheFileAndTheTime)
{
    const juce::Time when (2024, 5, 11, 15, 30, 12, 42, false);   // UTC; months count from 0
    const auto set = pending().setFileFor (when, 0xff);

    EXPECT_EQ (folder.getChildFile ("entries.dat.20240611-153012-042-00000000000000ff.pending"), set);
    EXPECT_TRUE (pending().isSetName (set.getFileName()));

    for (const auto* name : { "entries.dat.20240611-153012-042-00000000000000ff.pending.bak",
                              "entries.dat.20240611-153012-42-00000000000000ff.pending",
                              "entries.dat.20240611-153012-042-00000000000000FF.pending",
                              "other.dat.20240611-153012-042-00000000000000ff.pending",
                              "entries.dat.20240611-153012.bak" })
        EXPECT_FALSE (pending().isSetName (name)) << name;
}

TEST_F (PendingChangesTest, SetsApplyOldestFirstAndUnreadableOnesAreSetAside)
{
    const auto first = pending().setFileFor (juce::Time (2024, 0, 1, 10, 0, 0, 0), 2);
    const auto second = pending().setFileFor (juce::Time (2024, 0, 1, 10, 0, 0, 1), 1);
    const auto broken = pending().setFileFor (juce::Time (2024, 0, 1, 10, 0, 0, 2), 3);

    const auto write = [] (const juce::File& file, const Changes& changes)
    {
        const auto bytes = PendingChanges::encode (changes);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    };

    write (second, { { 1, "B" }, { 2, "C" } });
    write (first, { { 1, "A" }, { 9, "beyond the entries" } });
    ASSERT_TRUE (broken.replaceWithText ("not a set"));
    ASSERT_TRUE (place.getSiblingFile ("entries.dat.notes.pending").replaceWithText ("not ours"));

    const auto found = pending().find();
    ASSERT_EQ (3u, found.size());
    EXPECT_EQ (first, found[0].file);
    EXPECT_EQ (second, found[1].file);
    EXPECT_FALSE (found[2].changes.has_value());

    PendingChanges::Entries entries { "a", "b", "c" };
    PendingChanges::apply (found, entries);
    EXPECT_EQ ((PendingChanges::Entries { "a", "B", "C" }), entries);

    pending().retire (found);
    EXPECT_TRUE (pending().find().empty());

    // The unreadable one is kept under a backup name; what is not ours is not touched.
    const auto left = namesInFolder();
    ASSERT_EQ (2, left.size());
    EXPECT_TRUE (left[0] == "entries.dat.notes.pending" || left[1] == "entries.dat.notes.pending");
    EXPECT_TRUE (left[0].startsWith (broken.getFileName()) || left[1].startsWith (broken.getFileName()));
}

TEST_F (PendingChangesTest, ALeftSetIsFoundWholeAndItsWritersLeftoversGoOnlyWhenOld)
{
    ASSERT_TRUE (pending().leave ({ { 4, "x" } }));
    const auto found = pending().find();
    ASSERT_EQ (1u, found.size());
    EXPECT_EQ (Changes ({ { 4, "x" } }), found[0].changes);

    // A writer killed while it wrote a set, a moment ago and long ago.
    const auto set = pending().setFileFor (juce::Time::getCurrentTime(), 5);
    const auto recent = SafeFileWriter::temporaryFor (set, 1);
    const auto old = SafeFileWriter::temporaryFor (set, 2);
    ASSERT_TRUE (recent.replaceWithText ("cut"));
    ASSERT_TRUE (old.replaceWithText ("cut"));
    const auto longAgo = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (PendingChanges::leftoverAgeMinutes + 1);
    ASSERT_TRUE (old.setLastModificationTime (longAgo));

    EXPECT_EQ (1, pending().removeLeftovers());
    EXPECT_TRUE (recent.exists());
    EXPECT_FALSE (old.exists());
}

namespace
{
/** The local time zone set to one with summer time while it lives. */
struct ScopedTimeZone
{
    explicit ScopedTimeZone (const char* zone)
    {
        if (const char* old = std::getenv ("TZ"))
            previous = old;

        setenv ("TZ", zone, 1);
        tzset();
    }

    ~ScopedTimeZone()
    {
        if (previous.has_value())
            setenv ("TZ", previous->c_str(), 1);
        else
            unsetenv ("TZ");

        tzset();
    }

    std::optional<std::string> previous;
};
}

// Autumn's change back to winter time: a set made at 02:50 summer time comes before one made
// twenty minutes later, at 02:10 winter time, and the later one wins.
TEST_F (PendingChangesTest, SetsMadeAcrossAClockChangeApplyInTheOrderTheyWereMade)
{
    const ScopedTimeZone berlin ("Europe/Berlin");
    const juce::int64 earlier = juce::Time (2024, 9, 27, 0, 50, 0, 0, false).toMilliseconds();
    const juce::int64 later = earlier + 20 * 60 * 1000;

    for (const auto& [when, value] : { std::make_pair (earlier, "old"), std::make_pair (later, "new") })
    {
        const auto bytes = PendingChanges::encode ({ { 0, value } });
        ASSERT_TRUE (pending().setFileFor (juce::Time (when), 1).replaceWithData (bytes.getData(), bytes.getSize()));
    }

    PendingChanges::Entries entries { "start" };
    PendingChanges::apply (pending().find(), entries);
    EXPECT_EQ ("new", entries[0]);
}

// A clock set back while the process runs: its sets keep the order it made them in.
TEST_F (PendingChangesTest, AProcesssSetsKeepTheirOrderWhenTheClockIsSetBack)
{
    const auto now = juce::Time::currentTimeMillis();
    const auto first = PendingChanges::stampFor (now);
    const auto afterSettingBack = PendingChanges::stampFor (now - 3600 * 1000);
    const auto sameMoment = PendingChanges::stampFor (now - 3600 * 1000);

    EXPECT_GE (first, now);
    EXPECT_GT (afterSettingBack, first);
    EXPECT_GT (sameMoment, afterSettingBack);
    EXPECT_LT (pending().setFileFor (juce::Time (first), 7).getFileName(),
               pending().setFileFor (juce::Time (afterSettingBack), 1).getFileName());

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (pending().leave ({ { 0, std::to_string (i) } }));

    PendingChanges::Entries entries { "start" };
    PendingChanges::apply (pending().find(), entries);
    EXPECT_EQ ("2", entries[0]);
}

// A set an earlier version left, named in local time, made half an hour before a set of this
// version (named in UTC): in a zone ahead of UTC its name sorts later, yet it is the older one.
TEST_F (PendingChangesTest, SetsOfAnEarlierVersionNamedInLocalTimeApplyInTheOrderTheyWereMade)
{
    const ScopedTimeZone berlin ("Europe/Berlin");
    const auto now = juce::Time::getCurrentTime();
    const auto madeBefore = now - juce::RelativeTime::minutes (30);

    // The earlier form: local time, then 16 random hex digits.
    const auto old = place.getSiblingFile (place.getFileName() + "." + madeBefore.formatted ("%Y%m%d-%H%M%S") + "-"
                                           + juce::String (madeBefore.getMilliseconds()).paddedLeft ('0', 3)
                                           + "-9f3a6c21d0b47e85.pending");
    const auto oldBytes = PendingChanges::encode ({ { 0, "older" }, { 1, "only the older" } });
    ASSERT_TRUE (old.replaceWithData (oldBytes.getData(), oldBytes.getSize()));
    ASSERT_TRUE (old.setLastModificationTime (madeBefore));
    ASSERT_TRUE (pending().isSetName (old.getFileName()));
    ASSERT_TRUE (pending().leave ({ { 0, "newer" } }));

    const auto found = pending().find();
    ASSERT_EQ (2u, found.size());
    EXPECT_EQ (old, found[0].file);

    PendingChanges::Entries entries { "start", "start" };
    PendingChanges::apply (found, entries);
    EXPECT_EQ ((PendingChanges::Entries { "newer", "only the older" }), entries);
}
