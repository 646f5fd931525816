// The folder's lock where the folder itself cannot be locked: a network share (NFS) refuses a
// lock on a folder opened for reading, and a lock file takes its place; where no lock can be had
// at all, nothing is written and no write counts as done.

#include <gtest/gtest.h>

#include <optional>

#include "core/files/EntryFileStore.h"
#include "core/files/FileFaults.h"
#include "core/files/FileStoreLock.h"
#include "core/files/SafeFileWriter.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/core/files/LockingProcess.h"

namespace
{
using Call = FileFaults::Call;
using Fault = FileFaults::Fault;

bool decodeText (const juce::MemoryBlock& bytes, EntryFileStore::Entries& entries)
{
    entries = { std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()) };
    return bytes.getSize() > 0;
}

juce::MemoryBlock encodeText (const EntryFileStore::Entries& entries)
{
    return { entries[0].data(), entries[0].size() };
}

class FileStoreLockTest : public ::testing::Test
{
protected:
    void SetUp() override { folder = makeTemporaryFolder ("quorix-lock"); }

    EntryFileStore storeOn (const juce::String& text) const
    {
        const auto place = folder.getChildFile ("entries.dat");
        EXPECT_TRUE (place.replaceWithText (text));
        EntryFileStore store (place, 4096, { &decodeText, &encodeText });
        store.track (EntryFileStore::Entries { text.toStdString() }, { text.toStdString() });
        return store;
    }

    juce::File folder;
};
}

TEST_F (FileStoreLockTest, AFolderThatRefusesTheLockIsLockedThroughALockFileAcrossProcesses)
{
    // As on NFS: the folder's lock fails with EBADF (in the forked locking process too).
    const FileFaults::Scoped nfs ([] (Call c, const juce::File&)
    {
        return c == Call::lockFolder ? Fault::unsupported : Fault::none;
    });

    {
        const FileStoreLock lock (folder, FileStoreLock::giveUpIn (20));
        EXPECT_TRUE (lock.isHeld());
        EXPECT_TRUE (FileStoreLock::lockFileOf (folder).existsAsFile());
    }

    {
        LockingProcess other (folder);
        ASSERT_TRUE (other.holds());
        const FileStoreLock lock (folder, FileStoreLock::giveUpIn (50));
        EXPECT_EQ (FileStoreLock::State::heldElsewhere, lock.state());
    }

    auto store = storeOn ("old");
    EXPECT_TRUE (store.write ({ "new" }, EntryFileStore::Write::changes));
    EXPECT_EQ (juce::String ("new"), folder.getChildFile ("entries.dat").loadFileAsString());
}

// No lock at all (neither on the folder nor through the lock file; on Windows, a global mutex
// that may not be made): nothing is written, no leftover of another writer is removed, and
// neither a write nor a close reports success.
TEST_F (FileStoreLockTest, WithoutAnyLockNothingIsWrittenAndNothingReportsSuccess)
{
    auto store = storeOn ("old");
    const auto someonesTemporary = SafeFileWriter::temporaryFor (folder.getChildFile ("entries.dat"), 0xabc);
    ASSERT_TRUE (someonesTemporary.replaceWithText ("being written"));

    const FileFaults::Scoped noLock ([] (Call c, const juce::File&)
    {
        return c == Call::lockFolder || c == Call::lockFile ? Fault::unsupported : Fault::none;
    });

    {
        const FileStoreLock lock (folder, FileStoreLock::giveUpIn (20));
        EXPECT_EQ (FileStoreLock::State::unavailable, lock.state());
    }

    EXPECT_EQ (EntryFileStore::Outcome::failed,
               store.writeBefore ({ "new" }, EntryFileStore::Write::changes, FileStoreLock::giveUpIn (20)));
    EXPECT_FALSE (store.writeAtClose ({ "new" }, EntryFileStore::Write::changes, FileStoreLock::giveUpIn (20)));
    EXPECT_EQ (juce::String ("old"), folder.getChildFile ("entries.dat").loadFileAsString());
    EXPECT_TRUE (someonesTemporary.existsAsFile());
    EXPECT_EQ (1u, store.pending().find().size()) << "the change still waits beside the file";
}

// Two processes that disagree about the folder's lock (two machines on one network home with
// different lock options): whichever form each takes, only one of them holds the lock.
class MixedLockFormsTest : public FileStoreLockTest,
                           public ::testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P (MixedLockFormsTest, OnlyOneProcessHoldsTheLock)
{
    const bool holderLocksNoFolder = GetParam().second;
    const auto nfs = [] (Call c, const juce::File&) { return c == Call::lockFolder ? Fault::unsupported : Fault::none; };

    std::optional<FileFaults::Scoped> faults;

    if (holderLocksNoFolder)
        faults.emplace (nfs);   // the forked holder keeps its own copy of the rule

    LockingProcess other (folder);
    ASSERT_TRUE (other.holds());
    faults.reset();

    if (! holderLocksNoFolder)
        faults.emplace (nfs);

    const FileStoreLock lock (folder, FileStoreLock::giveUpIn (50));
    EXPECT_EQ (FileStoreLock::State::heldElsewhere, lock.state());
}

INSTANTIATE_TEST_SUITE_P (Forms, MixedLockFormsTest,
                          ::testing::Values (std::make_pair ("FolderHolderAgainstLockFile", false),
                                             std::make_pair ("LockFileHolderAgainstFolder", true)),
                          [] (const auto& test) { return std::string (test.param.first); });
