// The shared file of entries: which entries a write takes from this instance and which from
// the newest file, when it writes at all, what it sets aside first, and when the timer's
// settled write goes out. A toy format keeps the cases readable: "E:" and one character per
// entry.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <memory>

#include "core/files/ClosingDeadline.h"
#include "core/files/EntryFileStore.h"
#include "core/files/FileFaults.h"
#include "core/files/FileStoreLock.h"
#include "core/files/SafeFileWriter.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/core/files/LockingProcess.h"
#include "tests/support/core/files/ScopedFileSizeLimit.h"

#include <atomic>

namespace
{
using Entries = EntryFileStore::Entries;

bool decodeToy (const juce::MemoryBlock& bytes, Entries& entries)
{
    const auto text = bytes.toString();

    if (! text.startsWith ("E:") || text.length() < 3)
        return false;

    entries.clear();

    for (int i = 2; i < text.length(); ++i)
        entries.push_back (std::string (1, (char) text[i]));

    return true;
}

juce::MemoryBlock encodeToy (const Entries& entries)
{
    std::string text = "E:";

    for (const auto& entry : entries)
        text += entry;

    return { text.data(), text.size() };
}

Entries entries (const std::string& letters)
{
    Entries result;

    for (const char c : letters)
        result.push_back (std::string (1, c));

    return result;
}

/** The running instance's timer: a tick a second, each offering what the instance holds. */
struct TimerTicks
{
    EntryFileStore& store;
    juce::uint32 now = 1000;

    void operator() (const char* held)
    {
        store.writeWhenSettled (entries (held), now);
        now += 1000;
    }

    /** Ticks until changes the timer cannot write are left beside the file. */
    void untilLeftBeside (const char* held)
    {
        for (juce::uint32 t = 0; t <= EntryFileStore::leaveAfterMs + 1000; t += 1000)
            (*this) (held);
    }
};

/** Which file is at the place (0 when none): a rename-replace always gives a new one. */
ino_t identityOf (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_ino : 0;
}

std::optional<Entries> fileEntries (const char* letters)
{
    if (letters == nullptr)
        return std::nullopt;

    return entries (letters);
}

class EntryFileStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = makeTemporaryFolder ("quorix-entries");
        place = folder.getChildFile ("entries.dat");
    }

    EntryFileStore makeStore() const
    {
        return EntryFileStore (place, 4096, { &decodeToy, &encodeToy });
    }

    /** A store started on a file holding `letters`. */
    EntryFileStore storeOnFile (const std::string& letters) const
    {
        putFile ("E:" + juce::String (letters));
        auto store = makeStore();
        store.track (store.decode (store.read()), entries (letters));
        return store;
    }

    void putFile (const juce::String& text) const
    {
        ASSERT_TRUE (place.replaceWithText (text));
    }

    juce::String contents() const { return place.loadFileAsString(); }

    juce::Array<juce::File> folderEntries() const
    {
        return folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false, "*");
    }

    juce::File folder, place;
};
}

// Each row: what the file held when the instance read it, what the instance made of it (its
// tidied-up form), what the instance holds now, and what the file holds when it writes.
TEST_F (EntryFileStoreTest, AWriteTakesOwnChangesTheirChangesAndOwnFormOfTheRest)
{
    struct Case
    {
        const char* name;
        const char* fileAtStart;   // nullptr: no usable file
        const char* heldAtStart;
        const char* heldNow;
        const char* fileNow;       // nullptr: no usable file
        const char* expected;
    };

    const Case cases[] = {
        { "own change on an unchanged file",   "abcd", "abcd", "abXd", "abcd", "abXd" },
        { "another instance's change is kept", "abcd", "abcd", "abXd", "Ybcd", "YbXd" },
        { "both changed one entry: own wins",  "abcd", "abcd", "abXd", "abZd", "abXd" },
        { "own tidy-up where the file is as it was", "ab0d", "ab1d", "Xb1d", "ab0d", "Xb1d" },
        { "their value beats own tidy-up",     "ab0d", "ab1d", "Xb1d", "ab5d", "Xb5d" },
        { "their write beats own tidy-up even where it kept the old value", "ab5d", "ab0d", "ab0X", "Zb5d", "Zb5X" },
        { "entries the file lacks are own",    "abcd", "abcd", "Xbcd", "ab",   "Xbcd" },
        { "the file's extra entries are kept (a later version's)", "abcd", "abcd", "Xbcd", "abcdef", "Xbcdef" },
        { "read nothing usable: file wins for the rest", nullptr, "abcd", "Xbcd", "pqrs", "Xqrs" },
        { "no usable file now: all own",       "abcd", "abcd", "Xbcd", nullptr, "Xbcd" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto store = makeStore();
        store.track (fileEntries (c.fileAtStart), entries (c.heldAtStart));
        EXPECT_EQ (entries (c.expected), store.merged (entries (c.heldNow), fileEntries (c.fileNow)));
    }
}

TEST_F (EntryFileStoreTest, AValueTakenFromAnotherInstanceIsNotOverwrittenByALaterWrite)
{
    auto store = storeOnFile ("abcd");

    putFile ("E:aYcd");   // another instance changed entry 1
    ASSERT_TRUE (store.write (entries ("Xbcd"), EntryFileStore::Write::changes));
    EXPECT_EQ (juce::String ("E:XYcd"), contents());

    // This instance still holds its old entry 1; its next change must not bring it back.
    ASSERT_TRUE (store.write (entries ("XbcW"), EntryFileStore::Write::changes));
    EXPECT_EQ (juce::String ("E:XYcW"), contents());

    // Until it changes that entry itself.
    ASSERT_TRUE (store.write (entries ("XQcW"), EntryFileStore::Write::changes));
    EXPECT_EQ (juce::String ("E:XQcW"), contents());
}

// Whether a write happens, and whether what is there is set aside first, for each kind of
// file found at write time.
TEST_F (EntryFileStoreTest, WhatAWriteDoesDependsOnItsKindTheChangesAndTheFile)
{
    using W = EntryFileStore::Write;
    enum class Found { missing, usable, unusable };

    struct Case
    {
        W when;
        bool changed;
        Found found;
        bool writes;
        bool setsAside;
    };

    const Case cases[] = {
        { W::changes,         false, Found::usable,   false, false },
        { W::changes,         false, Found::missing,  false, false },
        { W::changes,         false, Found::unusable, false, false },
        { W::changes,         true,  Found::usable,   true,  false },
        { W::changes,         true,  Found::missing,  true,  false },
        { W::changes,         true,  Found::unusable, true,  true },
        { W::changesOrCreate, false, Found::usable,   false, false },
        { W::changesOrCreate, false, Found::missing,  true,  false },
        { W::changesOrCreate, false, Found::unusable, false, false },
        { W::changesOrCreate, true,  Found::unusable, true,  true },
        { W::always,          false, Found::usable,   true,  false },
        { W::always,          false, Found::unusable, true,  true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.when * 100 + (c.changed ? 10 : 0) + (int) c.found);
        SetUp();

        const juce::String before = c.found == Found::usable ? "E:abcd" : "not ours";

        if (c.found != Found::missing)
            putFile (before);

        const auto identityBefore = identityOf (place);
        auto store = makeStore();
        store.track (fileEntries ("abcd"), entries ("abcd"));
        const auto held = entries (c.changed ? "abcX" : "abcd");

        EXPECT_TRUE (store.write (held, c.when));

        // A write replaces the file by a rename, so even the same bytes come as a new file.
        const bool wrote = identityOf (place) != identityBefore;
        EXPECT_EQ (c.writes, wrote);

        if (c.writes)
            EXPECT_EQ ("E:" + juce::String (c.changed ? "abcX" : "abcd"), contents());
        else if (c.found == Found::missing)
            EXPECT_FALSE (place.exists());
        else
            EXPECT_EQ (before, contents());

        const auto all = folderEntries();
        const int expectedCount = (c.found != Found::missing || c.writes ? 1 : 0) + (c.setsAside ? 1 : 0);
        ASSERT_EQ (expectedCount, all.size());

        if (c.setsAside)
        {
            const auto backup = all[0] == place ? all[1] : all[0];
            EXPECT_EQ (before, backup.loadFileAsString());
            EXPECT_TRUE (backup.getFileName().startsWith ("entries.dat."));
        }

        EXPECT_EQ (c.changed && ! c.writes, store.hasChanges (held));
    }
}

TEST_F (EntryFileStoreTest, WhatCannotBeSetAsideIsNotWrittenOver)
{
    // A folder full of backups for the current second: nothing can be renamed any more.
    putFile ("not ours");
    const auto now = juce::Time::getCurrentTime();

    for (const auto& when : { now, now + juce::RelativeTime::seconds (1) })
        for (int attempt = 0; attempt < 1000; ++attempt)
            ASSERT_TRUE (SharedFile::backupName (place, when, attempt).create().wasOk());

    auto store = makeStore();
    store.track (std::nullopt, entries ("abcd"));

    EXPECT_FALSE (store.write (entries ("abcX"), EntryFileStore::Write::changes));
    EXPECT_EQ (juce::String ("not ours"), contents());
    EXPECT_TRUE (store.hasChanges (entries ("abcX")));
}

TEST_F (EntryFileStoreTest, TheTimersWriteWaitsUntilTheChangesSettle)
{
    auto store = storeOnFile ("abcd");

    EXPECT_FALSE (store.writeWhenSettled (entries ("abcd"), 1000));   // nothing changed
    EXPECT_FALSE (store.writeWhenSettled (entries ("Xbcd"), 2000));   // just changed
    EXPECT_FALSE (store.writeWhenSettled (entries ("XYcd"), 3000));   // still changing
    EXPECT_EQ (juce::String ("E:abcd"), contents());
    EXPECT_TRUE (store.writeWhenSettled (entries ("XYcd"), 4000));    // the same as a second ago
    EXPECT_EQ (juce::String ("E:XYcd"), contents());
    EXPECT_FALSE (store.writeWhenSettled (entries ("XYcd"), 5000));   // written: nothing to do

    // Changes that never settle are written once they have waited long enough.
    juce::uint32 now = 10000;
    bool wrote = false;

    for (int i = 0; ! wrote && i < 20; ++i, now += 1000)
        wrote = store.writeWhenSettled (entries (i % 2 == 0 ? "XYcP" : "XYcQ"), now);

    EXPECT_TRUE (wrote);
    EXPECT_EQ (10000 + EntryFileStore::longestWaitMs, now - 1000);
}

TEST_F (EntryFileStoreTest, AFailedTimedWriteIsTriedAgainOnlyMuchLater)
{
    auto store = storeOnFile ("abcd");
    EXPECT_FALSE (store.writeWhenSettled (entries ("Xbcd"), 1000));

    {
        const ScopedFileSizeLimit limit (3);
        EXPECT_FALSE (store.writeWhenSettled (entries ("Xbcd"), 2000));
    }

    EXPECT_EQ (juce::String ("E:abcd"), contents());
    EXPECT_FALSE (store.writeWhenSettled (entries ("Xbcd"), 2000 + EntryFileStore::retryAfterFailureMs - 1));
    EXPECT_EQ (juce::String ("E:abcd"), contents());
    EXPECT_TRUE (store.writeWhenSettled (entries ("Xbcd"), 2000 + EntryFileStore::retryAfterFailureMs));
    EXPECT_EQ (juce::String ("E:Xbcd"), contents());
}

//==================================================================================================
// Another process holding the folder's lock, as another host's instance does while its disk is
// slow: nothing is written without the lock, and nothing is lost for it.

TEST_F (EntryFileStoreTest, ALockHeldElsewhereKeepsChangesWaitingAndTheNextTryMergesTheNewestFile)
{
    auto store = storeOnFile ("abcd");
    const auto before = identityOf (place);

    {
        LockingProcess other (folder);
        ASSERT_TRUE (other.holds());

        EXPECT_FALSE (store.write (entries ("Xbcd"), EntryFileStore::Write::changes));
        EXPECT_EQ (EntryFileStore::Outcome::waiting,
                   store.writeBefore (entries ("Xbcd"), EntryFileStore::Write::changes, FileStoreLock::giveUpIn (100)));
        EXPECT_FALSE (store.writeWhenSettled (entries ("Xbcd"), 1000));
        EXPECT_FALSE (store.writeWhenSettled (entries ("Xbcd"), 2000));   // settled, but not written
        EXPECT_EQ (before, identityOf (place));

        // What the other process writes under its lock meanwhile.
        putFile ("E:aYcd");
    }

    // No back-off as after a failure: the very next try writes, on top of the newest file.
    EXPECT_TRUE (store.writeWhenSettled (entries ("Xbcd"), 3000));
    EXPECT_EQ (juce::String ("E:XYcd"), contents());
}

TEST_F (EntryFileStoreTest, ASaveAskedForWhileTheLockIsHeldElsewhereIsDoneByTheNextTimedWrite)
{
    auto store = storeOnFile ("abcd");
    const auto before = identityOf (place);

    {
        LockingProcess other (folder);
        EXPECT_FALSE (store.write (entries ("abcd"), EntryFileStore::Write::always));
    }

    EXPECT_FALSE (store.writeWhenSettled (entries ("abcd"), 1000));
    EXPECT_TRUE (store.writeWhenSettled (entries ("abcd"), 2000));
    EXPECT_NE (before, identityOf (place));
    EXPECT_FALSE (store.writeWhenSettled (entries ("abcd"), 3000));
}

TEST_F (EntryFileStoreTest, ChangesThatCannotBeWrittenAtCloseWaitBesideTheFileForTheNextHolder)
{
    auto closing = storeOnFile ("abcd");
    auto running = storeOnFile ("abcd");

    {
        LockingProcess other (folder);
        ASSERT_TRUE (other.holds());

        EXPECT_TRUE (closing.writeAtClose (entries ("Xbcd"), EntryFileStore::Write::changesOrCreate, FileStoreLock::giveUpIn (100)));
        EXPECT_EQ (juce::String ("E:abcd"), contents());
        EXPECT_EQ (1u, closing.pending().find().size());

        // A start meanwhile neither waits nor writes, and starts with the change.
        auto starting = makeStore();
        const auto snapshot = starting.open();
        EXPECT_EQ (entries ("Xbcd"), starting.track (starting.decode (snapshot), entries ("abcd")));
        EXPECT_EQ (juce::String ("E:abcd"), contents());
    }

    // The next write of a running instance takes the waiting change in with its own.
    ASSERT_TRUE (running.write (entries ("abcW"), EntryFileStore::Write::changes));
    EXPECT_EQ (juce::String ("E:XbcW"), contents());
    EXPECT_TRUE (running.pending().find().empty());
}

TEST_F (EntryFileStoreTest, AStartThatGetsTheLockPutsWaitingChangesIntoTheFileAndRemovesLeftovers)
{
    putFile ("E:abcd");
    const auto temporary = SafeFileWriter::temporaryFor (place, 0x5eed);
    ASSERT_TRUE (temporary.replaceWithText ("E:cut sho"));
    const auto someoneElses = folder.getChildFile (".entries_temp.dat");
    ASSERT_TRUE (someoneElses.replaceWithText ("kept"));
    ASSERT_TRUE (makeStore().pending().leave ({ { 2, "Y" } }));
    ASSERT_TRUE (makeStore().pending().leave ({ { 0, "X" } }));

    auto store = makeStore();
    const auto snapshot = store.open();

    EXPECT_EQ (juce::String ("E:XbYd"), contents());
    EXPECT_EQ (entries ("XbYd"), store.track (store.decode (snapshot), entries ("XbYd")));
    EXPECT_TRUE (store.pending().find().empty());
    EXPECT_FALSE (temporary.exists());
    EXPECT_TRUE (someoneElses.exists());
}

TEST_F (EntryFileStoreTest, AMissingFileIsMadeOnlyWithTheLock)
{
    const juce::MemoryBlock defaults ("E:0000", 6);

    {
        LockingProcess other (folder);
        makeStore().open (&defaults);
        EXPECT_FALSE (place.exists());
    }

    makeStore().open (&defaults);
    EXPECT_EQ (juce::String ("E:0000"), contents());
}

//==================================================================================================
// Faults put into the store's own file calls (FileFaults): a change the user made ends up in the
// file or in a set beside it, and a file that is there is never replaced by less.

namespace
{
using Call = FileFaults::Call;
using Fault = FileFaults::Fault;

bool isASet (const juce::File& file)
{
    return file.getFileName().contains (".pending");
}

/** The changes of the one set beside the file; nothing when there is not exactly one. */
std::optional<PendingChanges::Changes> theOneSet (const EntryFileStore& store)
{
    const auto sets = store.pending().find();
    return sets.size() == 1 ? sets[0].changes : std::nullopt;
}
}

class FailedCloseTest : public EntryFileStoreTest,
                        public ::testing::WithParamInterface<std::pair<const char*, Call>> {};

// Whatever keeps the write at close from the file, the change waits beside it and the next holder
// of the lock puts it in; only a lock held elsewhere counts as a close that went as it should.
TEST_P (FailedCloseTest, AWriteThatFailsAtCloseLeavesTheChangesBesideTheFile)
{
    const auto call = GetParam().second;
    auto store = storeOnFile ("abcd");

    {
        const FileFaults::Scoped faults ([this, call] (Call c, const juce::File& file)
        {
            return c == call && (file == place || file == folder) ? Fault::denied : Fault::none;
        });

        EXPECT_FALSE (store.writeAtClose (entries ("Xbcd"), EntryFileStore::Write::changesOrCreate,
                                          FileStoreLock::giveUpIn (100)));
    }

    EXPECT_EQ (juce::String ("E:abcd"), contents());
    EXPECT_EQ ((PendingChanges::Changes { { 0, "X" } }), theOneSet (store));

    ASSERT_TRUE (storeOnFile ("abcd").write (entries ("abcW"), EntryFileStore::Write::changes));
    EXPECT_EQ (juce::String ("E:XbcW"), contents());
    EXPECT_TRUE (store.pending().find().empty());
}

INSTANTIATE_TEST_SUITE_P (Faults, FailedCloseTest,
                          ::testing::Values (std::make_pair ("RefusedRename", Call::rename),
                                             std::make_pair ("NoLockAtAll", Call::lockFolder),
                                             std::make_pair ("TemporaryFileNotMade", Call::create),
                                             std::make_pair ("DiskFull", Call::write),
                                             std::make_pair ("NotSynced", Call::sync)),
                          [] (const auto& test) { return std::string (test.param.first); });

TEST_F (EntryFileStoreTest, ARenameOverAFileAnotherProgramHoldsIsTriedAgainForAWhile)
{
    auto store = storeOnFile ("abcd");
    const auto busyUntil = juce::Time::getMillisecondCounterHiRes() + 300.0;

    const FileFaults::Scoped faults ([this, busyUntil] (Call c, const juce::File& file)
    {
        const bool busy = c == Call::rename && file == place && juce::Time::getMillisecondCounterHiRes() < busyUntil;
        return busy ? Fault::busy : Fault::none;
    });

    EXPECT_TRUE (store.write (entries ("Xbcd"), EntryFileStore::Write::changes));
    EXPECT_EQ (juce::String ("E:Xbcd"), contents());
}

TEST_F (EntryFileStoreTest, AFileThatCannotBeOpenedIsNeverSetAsideNorReplaced)
{
    auto store = storeOnFile ("abcd");
    const auto before = identityOf (place);

    {
        const FileFaults::Scoped faults ([this] (Call c, const juce::File& file)
        {
            return c == Call::openToRead && file == place ? Fault::denied : Fault::none;
        });

        EXPECT_EQ (EntryFileStore::Outcome::waiting,
                   store.writeBefore (entries ("Xbcd"), EntryFileStore::Write::changes, FileStoreLock::giveUpIn (20)));
        EXPECT_TRUE (store.writeAtClose (entries ("Xbcd"), EntryFileStore::Write::changes, FileStoreLock::giveUpIn (20)));

        // A start meanwhile does not take the file for damaged either.
        auto starting = makeStore();
        EXPECT_TRUE (starting.open().unreadable);
    }

    EXPECT_EQ (before, identityOf (place));
    EXPECT_EQ (juce::String ("E:abcd"), contents());
    EXPECT_EQ (2, folderEntries().size()) << "the file and the waiting change, no backup";

    ASSERT_TRUE (storeOnFile ("abcd").write (entries ("abcW"), EntryFileStore::Write::changes));
    EXPECT_EQ (juce::String ("E:XbcW"), contents());
}

TEST_F (EntryFileStoreTest, AFileHeldOpenForAMomentAtStartIsReadAfterAll)
{
    putFile ("E:abcd");
    std::atomic<int> refusals { 2 };

    const FileFaults::Scoped faults ([this, &refusals] (Call c, const juce::File& file)
    {
        return c == Call::openToRead && file == place && refusals-- > 0 ? Fault::busy : Fault::none;
    });

    auto store = makeStore();
    EXPECT_EQ (entries ("abcd"), store.decode (store.open()));
}

class MalformedFileKeptTest : public EntryFileStoreTest,
                              public ::testing::WithParamInterface<std::pair<const char*, Call>> {};

// A malformed file is only ever replaced by a write that went through: one set aside comes back
// when the write then fails, and one that cannot be set aside is not written over.
TEST_P (MalformedFileKeptTest, AMalformedFileStaysWholeWhenTheWriteCannotGoThrough)
{
    const auto call = GetParam().second;
    putFile ("not ours");
    auto store = makeStore();
    store.track (std::nullopt, entries ("abcd"));

    const FileFaults::Scoped faults ([this, call] (Call c, const juce::File& file)
    {
        return c == call && file == place ? Fault::denied : Fault::none;
    });

    EXPECT_FALSE (store.write (entries ("Xbcd"), EntryFileStore::Write::changes));
    EXPECT_EQ (juce::String ("not ours"), contents());
    EXPECT_EQ (1, folderEntries().size());
}

INSTANTIATE_TEST_SUITE_P (Faults, MalformedFileKeptTest,
                          ::testing::Values (std::make_pair ("RefusedRename", Call::rename),
                                             std::make_pair ("NotSetAside", Call::setAside)),
                          [] (const auto& test) { return std::string (test.param.first); });

TEST_F (EntryFileStoreTest, AMergedSetThatCannotBeRemovedIsNeverMergedAgain)
{
    putFile ("E:abcd");
    ASSERT_TRUE (makeStore().pending().leave ({ { 0, "X" } }));

    {
        const FileFaults::Scoped faults ([] (Call c, const juce::File& file)
        {
            return c == Call::remove && isASet (file) ? Fault::denied : Fault::none;
        });

        ASSERT_TRUE (storeOnFile ("abcd").write (entries ("abcW"), EntryFileStore::Write::changes));
        EXPECT_EQ (juce::String ("E:XbcW"), contents());
    }

    // Another instance stores entry 0 afterwards; later writes keep it.
    putFile ("E:ZbcW");
    ASSERT_TRUE (storeOnFile ("ZbcW").write (entries ("ZbcQ"), EntryFileStore::Write::changes));
    EXPECT_EQ (juce::String ("E:ZbcQ"), contents());
    EXPECT_TRUE (makeStore().pending().find().empty());
}

TEST_F (EntryFileStoreTest, ASetThatCannotBeClaimedWaitsForALaterMerge)
{
    putFile ("E:abcd");
    ASSERT_TRUE (makeStore().pending().leave ({ { 0, "X" } }));

    {
        const FileFaults::Scoped faults ([] (Call c, const juce::File& file)
        {
            return (c == Call::remove || c == Call::rename) && isASet (file) ? Fault::busy : Fault::none;
        });

        ASSERT_TRUE (storeOnFile ("abcd").write (entries ("abcW"), EntryFileStore::Write::changes));
        EXPECT_EQ (juce::String ("E:abcW"), contents());
        EXPECT_EQ (1u, makeStore().pending().find().size());
    }

    ASSERT_TRUE (storeOnFile ("abcW").write (entries ("abQW"), EntryFileStore::Write::changes));
    EXPECT_EQ (juce::String ("E:XbQW"), contents());
    EXPECT_TRUE (makeStore().pending().find().empty());
}

TEST_F (EntryFileStoreTest, ASetAKilledHolderHadClaimedIsMergedByTheNextHolder)
{
    putFile ("E:abcd");
    auto waiting = makeStore();
    ASSERT_TRUE (waiting.pending().leave ({ { 1, "Y" } }));
    const auto set = waiting.pending().find().at (0).file;
    ASSERT_TRUE (set.moveFileTo (PendingChanges::claimedFileOf (set)));

    ASSERT_TRUE (storeOnFile ("abcd").write (entries ("abcW"), EntryFileStore::Write::changes));
    EXPECT_EQ (juce::String ("E:aYcW"), contents());
    EXPECT_EQ (1, folderEntries().size());
}

// The timer's writes find the lock held elsewhere for longer than a moment: the changes are
// left beside the file, that set follows them as they change, and goes once they are written.
TEST_F (EntryFileStoreTest, ChangesKeptFromTheFileByALockHeldElsewhereAreLeftBesideItAndFollowed)
{
    auto store = storeOnFile ("abcd");
    TimerTicks tick { store };

    {
        LockingProcess other (folder);
        ASSERT_TRUE (other.holds());

        tick.untilLeftBeside ("Xbcd");

        EXPECT_EQ ((PendingChanges::Changes { { 0, "X" } }), theOneSet (store));

        tick ("XYcd");
        tick ("XYcd");
        EXPECT_EQ ((PendingChanges::Changes { { 0, "X" }, { 1, "Y" } }), theOneSet (store));

        // Set back by the user: the set must not bring the old change back.
        tick ("abcd");
        EXPECT_TRUE (store.pending().find().empty());

        tick.untilLeftBeside ("abcZ");

        EXPECT_EQ ((PendingChanges::Changes { { 3, "Z" } }), theOneSet (store));
        EXPECT_EQ (juce::String ("E:abcd"), contents());
    }

    tick ("abcZ");
    EXPECT_EQ (juce::String ("E:abcZ"), contents());
    EXPECT_TRUE (store.pending().find().empty());
}

//==================================================================================================
// The last failure paths of the waiting sets: a set that cannot be read for a moment, a holder
// killed after its write, the user's own set back while a holder has claimed the set, and closes
// that find the file busy.

namespace
{
/** No set can be opened for reading (another program holds them) while it is in place. */
FileFaults::Rule refuseSetOpens()
{
    return [] (Call c, const juce::File& file)
    {
        return c == Call::openToRead && isASet (file) ? Fault::denied : Fault::none;
    };
}
}

TEST_F (EntryFileStoreTest, ASetThatCannotBeOpenedForAMomentAtCloseWaitsForTheNextHolder)
{
    putFile ("E:abcd");
    ASSERT_TRUE (makeStore().pending().leave ({ { 1, "Y" } }));
    auto store = storeOnFile ("abcd");

    {
        const FileFaults::Scoped faults (refuseSetOpens());
        EXPECT_TRUE (store.writeAtClose (entries ("Xbcd"), EntryFileStore::Write::changesOrCreate, FileStoreLock::giveUpIn (100)));
    }

    auto next = makeStore();
    next.track (next.decode (next.read()), entries ("Xbcd"));
    ASSERT_TRUE (next.write (entries ("XbcW"), EntryFileStore::Write::changes));
    EXPECT_EQ (juce::String ("E:XYcW"), contents());
    EXPECT_TRUE (makeStore().pending().find().empty());
}

TEST_F (EntryFileStoreTest, SetsThatCannotBeOpenedForAMomentAtStartAreMergedLater)
{
    putFile ("E:abcd");
    ASSERT_TRUE (makeStore().pending().leave ({ { 0, "P" } }));
    ASSERT_TRUE (makeStore().pending().leave ({ { 1, "Q" } }));

    {
        const FileFaults::Scoped faults (refuseSetOpens());
        makeStore().open();
    }

    EXPECT_EQ (entries ("PQcd"), makeStore().decode (makeStore().open()));
    EXPECT_EQ (juce::String ("E:PQcd"), contents());
    EXPECT_EQ (1, folderEntries().size()) << "nothing set aside, nothing waiting";
}

// A holder killed (in a process of its own) once the file holds its write, before it removed the
// set it merged: the set never comes back over the holder's newer value.
TEST_F (EntryFileStoreTest, ASetMergedByAHolderKilledBeforeRemovingItIsNotAppliedAgain)
{
    putFile ("E:abcd");
    ASSERT_TRUE (makeStore().pending().leave ({ { 0, "P" } }));
    auto holder = storeOnFile ("abcd");

    const pid_t child = ::fork();

    if (child == 0)
    {
        const FileFaults::Scoped killedThere ([] (Call c, const juce::File& file)
        {
            if (c == Call::remove && isASet (file))
                ::_exit (0);

            return Fault::none;
        });

        holder.write (entries ("Abcd"), EntryFileStore::Write::changes);
        ::_exit (1);
    }

    int status = -1;
    ASSERT_EQ (child, ::waitpid (child, &status, 0));
    ASSERT_TRUE (WIFEXITED (status));
    ASSERT_EQ (0, WEXITSTATUS (status)) << "the holder was not killed at the removal";
    ASSERT_EQ (juce::String ("E:Abcd"), contents());

    auto next = makeStore();
    next.track (next.decode (next.read()), entries ("Abcd"));
    ASSERT_TRUE (next.write (entries ("AbcW"), EntryFileStore::Write::changes));
    EXPECT_EQ (juce::String ("E:AbcW"), contents());
    EXPECT_TRUE (makeStore().pending().find().empty());

    auto start = makeStore();
    EXPECT_EQ (entries ("AbcW"), start.decode (start.open()));
}

// The timer left the instance's change beside the file; a holder claimed that set and was
// killed before writing; then the user set the value back. The user's state wins.
TEST_F (EntryFileStoreTest, SettingAChangeBackWinsOverItsSetClaimedByAKilledHolder)
{
    auto store = storeOnFile ("abcd");
    TimerTicks tick { store };

    {
        LockingProcess other (folder);
        ASSERT_TRUE (other.holds());

        tick.untilLeftBeside ("Xbcd");

        ASSERT_EQ ((PendingChanges::Changes { { 0, "X" } }), theOneSet (store));
        const auto set = store.pending().find().at (0).file;
        ASSERT_TRUE (set.moveFileTo (PendingChanges::claimedFileOf (set)));

        tick ("abcd");
        tick ("abcd");
    }

    auto next = makeStore();
    next.track (next.decode (next.read()), entries ("abcd"));
    ASSERT_TRUE (next.write (entries ("abcW"), EntryFileStore::Write::changes));
    EXPECT_EQ (juce::String ("E:abcW"), contents());

    EXPECT_TRUE (store.writeAtClose (entries ("abcd"), EntryFileStore::Write::changes, FileStoreLock::giveUpIn (100)));
    EXPECT_EQ (juce::String ("E:abcW"), contents());
    EXPECT_TRUE (makeStore().pending().find().empty());
}

// Ten instances, each with two files, closing one after another while both files' renames are
// refused as busy, or the files cannot be opened: they share one bounded wait, and every change
// waits beside the files for the next holder.
class BusyClosesTest : public EntryFileStoreTest,
                       public ::testing::WithParamInterface<std::pair<const char*, Call>> {};

TEST_P (BusyClosesTest, TenClosesInARowWaitBoundedAndLoseNothing)
{
    const auto call = GetParam().second;
    const auto second = folder.getChildFile ("second.dat");
    const juce::String letters ("abcdefghij");
    putFile ("E:" + letters);
    ASSERT_TRUE (second.replaceWithText ("E:" + letters));

    std::vector<std::unique_ptr<EntryFileStore>> stores;

    for (const auto& file : { place, second })
        for (int k = 0; k < 10; ++k)
        {
            stores.push_back (std::make_unique<EntryFileStore> (file, 4096, EntryFileStore::Format { &decodeToy, &encodeToy }));
            stores.back()->track (entries (letters.toStdString()), entries (letters.toStdString()));
        }

    const auto changedBy = [&letters] (int k)
    {
        auto held = letters.toStdString();
        held[(size_t) k] = (char) juce::CharacterFunctions::toUpperCase (held[(size_t) k]);
        return entries (held);
    };

    ClosingDeadline closing (FileStoreLock::closingWaitMs);
    double tookMs = 0.0;

    {
        const FileFaults::Scoped faults ([this, second, call] (Call c, const juce::File& file)
        {
            return c == call && (file == place || file == second) ? Fault::busy : Fault::none;
        });

        const auto start = juce::Time::getMillisecondCounterHiRes();

        for (int k = 0; k < 10; ++k)
        {
            const auto giveUpAt = closing.giveUpAt (juce::Time::getMillisecondCounterHiRes());
            stores[(size_t) k]->writeAtClose (changedBy (k), EntryFileStore::Write::changes, giveUpAt);
            stores[(size_t) k + 10]->writeAtClose (changedBy (k), EntryFileStore::Write::changes, giveUpAt);
            closing.closed (juce::Time::getMillisecondCounterHiRes());
        }

        tookMs = juce::Time::getMillisecondCounterHiRes() - start;
    }

    EXPECT_LT (tookMs, 2500.0) << "ten closes waited far longer than the one shared second";

    for (const auto& file : { place, second })
    {
        EntryFileStore next (file, 4096, { &decodeToy, &encodeToy });
        next.open();
        EXPECT_EQ (juce::String ("E:ABCDEFGHIJ"), file.loadFileAsString()) << file.getFileName();
    }
}

INSTANTIATE_TEST_SUITE_P (Faults, BusyClosesTest,
                          ::testing::Values (std::make_pair ("RenameBusy", Call::rename),
                                             std::make_pair ("FileHeldOpen", Call::openToRead)),
                          [] (const auto& test) { return std::string (test.param.first); });

//==================================================================================================
// The rest of the seam: setting a file aside, putting it back, and the removals of a replace
// and of a change set back.

TEST_F (EntryFileStoreTest, AMergedSetThatCanBeNeitherRemovedNorSetAsideIsNeverAppliedAgain)
{
    putFile ("E:abcd");
    ASSERT_TRUE (makeStore().pending().leave ({ { 0, "X" } }));

    {
        const FileFaults::Scoped stuck ([] (Call c, const juce::File& file)
        {
            return (c == Call::remove || c == Call::setAside) && isASet (file) ? Fault::denied : Fault::none;
        });

        ASSERT_TRUE (storeOnFile ("abcd").write (entries ("abcW"), EntryFileStore::Write::changes));
        EXPECT_EQ (juce::String ("E:XbcW"), contents());
        EXPECT_EQ (1u, makeStore().pending().find().size()) << "the set is still there";

        // Later instances store entry 0 over it, the set still stuck beside the file.
        for (const char* stored : { "ZbcW", "ZbcQ" })
        {
            auto later = makeStore();
            later.track (later.decode (later.read()), entries (contents().substring (2).toStdString()));
            ASSERT_TRUE (later.write (entries (stored), EntryFileStore::Write::changes));
            EXPECT_EQ ("E:" + juce::String (stored), contents());
        }

        auto start = makeStore();
        EXPECT_EQ (entries ("ZbcQ"), start.decode (start.open()));
    }

    auto last = makeStore();
    last.track (last.decode (last.read()), entries ("ZbcQ"));
    ASSERT_TRUE (last.write (entries ("ZbRQ"), EntryFileStore::Write::changes));
    EXPECT_EQ (juce::String ("E:ZbRQ"), contents());
    EXPECT_TRUE (makeStore().pending().find().empty());
    EXPECT_EQ (1, folderEntries().size()) << "neither the set nor the record stays";
}

TEST_F (EntryFileStoreTest, AFileSetAsideThatCannotBePutBackStaysWholeUnderItsBackupName)
{
    putFile ("not ours");
    auto store = makeStore();
    store.track (std::nullopt, entries ("abcd"));

    const FileFaults::Scoped faults ([this] (Call c, const juce::File& file)
    {
        return (c == Call::rename || c == Call::putBack) && file == place ? Fault::denied : Fault::none;
    });

    EXPECT_FALSE (store.write (entries ("Xbcd"), EntryFileStore::Write::changes));
    EXPECT_FALSE (place.exists());
    const auto left = folderEntries();
    ASSERT_EQ (1, left.size());
    EXPECT_TRUE (left[0].getFileName().endsWith (".bak"));
    EXPECT_EQ (juce::String ("not ours"), left[0].loadFileAsString());
}

TEST_F (EntryFileStoreTest, ATemporaryFileThatCannotBeRemovedIsALeftoverForTheNextHolder)
{
    auto store = storeOnFile ("abcd");

    {
        const FileFaults::Scoped faults ([this] (Call c, const juce::File& file)
        {
            const bool temporary = file.getFileName().startsWithChar ('.');
            return (c == Call::rename && file == place) || (c == Call::remove && temporary) ? Fault::denied : Fault::none;
        });

        EXPECT_FALSE (store.write (entries ("Xbcd"), EntryFileStore::Write::changes));
    }

    EXPECT_EQ (1, folder.findChildFiles (juce::File::findFiles, false, ".entries_temp*").size());
    ASSERT_TRUE (storeOnFile ("abcd").write (entries ("abcW"), EntryFileStore::Write::changes));
    EXPECT_EQ (0, folder.findChildFiles (juce::File::findFiles, false, ".entries_temp*").size());
}

// The instance's older set, which it cannot remove as it leaves a newer one, or as the user sets
// the change back: the newer state wins all the same.
TEST_F (EntryFileStoreTest, AnOwnSetThatCannotBeRemovedIsOutdoneByTheNewerOne)
{
    auto store = storeOnFile ("abcd");
    TimerTicks tick { store };

    {
        LockingProcess other (folder);
        ASSERT_TRUE (other.holds());
        const FileFaults::Scoped faults ([] (Call c, const juce::File& file)
        {
            return c == Call::remove && isASet (file) ? Fault::denied : Fault::none;
        });

        tick.untilLeftBeside ("Xbcd");

        tick ("XYcd");
        tick ("XYcd");
        tick ("aYcd");
        EXPECT_EQ (3u, store.pending().find().size()) << "every older set is still there";
    }

    auto next = makeStore();
    next.track (next.decode (next.read()), entries ("abcd"));
    ASSERT_TRUE (next.write (entries ("abcW"), EntryFileStore::Write::changes));
    EXPECT_EQ (juce::String ("E:aYcW"), contents());
    EXPECT_TRUE (makeStore().pending().find().empty());
}
