// Sets of waiting changes whose values do not fit the file they wait beside: a user-bank slot of
// another length would shift every later slot, a settings value holding an entry's end mark
// would cut the entries apart. Such a set is set aside whole, never applied; one that fits is.

#include <gtest/gtest.h>

#include "core/files/SettingsFileStore.h"
#include "core/files/UserBankFileStore.h"
#include "tests/support/common/TestHome.h"

namespace
{
using Changes = PendingChanges::Changes;

struct Case
{
    const char* name;
    bool userBanks;          // else the settings file
    Changes set;
    bool applied;
};

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

juce::MemoryBlock userBankFile()
{
    juce::MemoryBlock image ((size_t) UserBankFileStore::fileSize);
    juce::Random (26).fillBitsRandomly (image.getData(), image.getSize());
    return image;
}

juce::MemoryBlock settingsFile()
{
    return SettingsFileStore::bytesOf (SettingsFileStore::format (SettingsFileStore::defaults ("1.4.4")));
}

/** What a store started on `place` holds: the user-bank image or the settings' text. */
juce::MemoryBlock startOn (const juce::File& place, bool userBanks)
{
    if (userBanks)
    {
        UserBankFileStore store (place);
        const auto image = store.load();
        const auto held = store.track (image);
        return { held.getRawDataPointer(), (size_t) held.size() };
    }

    SettingsFileStore store (place);
    return SettingsFileStore::bytesOf (SettingsFileStore::format (store.load ("1.4.4").entries));
}

class PendingSetFitTest : public ::testing::TestWithParam<Case> {};
}

TEST_P (PendingSetFitTest, OnlyASetThatFitsTheFileIsApplied)
{
    const auto& c = GetParam();
    const auto folder = makeTemporaryFolder ("quorix-fit");
    const auto place = folder.getChildFile (c.userBanks ? "data_X4m.mph" : "mphcfgx4.dat");
    const auto original = c.userBanks ? userBankFile() : settingsFile();
    ASSERT_TRUE (place.replaceWithData (original.getData(), original.getSize()));
    ASSERT_TRUE (PendingChanges (place, 1 << 20).leave (c.set));

    const auto held = startOn (place, c.userBanks);
    const auto onDisk = bytesOf (place);

    EXPECT_EQ (c.applied, onDisk != original);
    // The markers of the user-bank file are never looked at: only what lies between counts.
    const size_t from = c.userBanks ? UserBankFileStore::openingSize : 0;
    const size_t cut = c.userBanks ? UserBankFileStore::closingSize : 0;
    ASSERT_EQ (onDisk.getSize(), held.getSize());
    EXPECT_EQ (0, memcmp (static_cast<const char*> (onDisk.getData()) + from, static_cast<const char*> (held.getData()) + from,
                          onDisk.getSize() - from - cut)) << "the start holds what the file holds";
    EXPECT_TRUE (PendingChanges (place, 1 << 20).find().empty());

    // A set that does not fit is kept, under a backup name.
    const auto backups = folder.findChildFiles (juce::File::findFiles, false, "*.bak");
    EXPECT_EQ (c.applied ? 0 : 1, backups.size());

    if (c.userBanks)
    {
        EXPECT_EQ (original.getSize(), onDisk.getSize());
    }
}

INSTANTIATE_TEST_SUITE_P (Sets, PendingSetFitTest, ::testing::Values (
    Case { "SlotOf256Bytes", true, { { 3, std::string (256, 'p') } }, true },
    Case { "SlotOf255Bytes", true, { { 3, std::string (255, 'p') } }, false },
    Case { "SlotOf257Bytes", true, { { 0, std::string (256, 'q') }, { 3, std::string (257, 'p') } }, false },
    Case { "SlotBeyondTheBanks", true, { { 512, std::string (256, 'p') } }, false },
    Case { "PlainSettingsValue", false, { { 6, "1234" } }, true },
    Case { "SettingsValueWithAnEndMark", false, { { 6, "12|^34" } }, false },
    Case { "SettingsValueStartingLikeAnEndMark", false, { { 6, "^34" } }, false },
    Case { "SettingsValueWithAZeroByte", false, { { 6, std::string ("12\0" "34", 5) } }, false }),
    [] (const auto& test) { return std::string (test.param.name); });
