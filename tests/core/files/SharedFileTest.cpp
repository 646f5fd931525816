// What the plug-in finds where its files should be, and how it sets aside and replaces them:
// bounded reads that never block, backups that never replace one another, links that stay
// links; and the lock that keeps other processes out of a read-change-write.

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/files/FileStoreLock.h"
#include "core/files/SharedFile.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/core/files/PlaceSwapper.h"

#include <atomic>
#include <thread>

namespace
{
constexpr size_t limit = 100;

juce::MemoryBlock bytesOfLength (size_t length)
{
    juce::MemoryBlock bytes (length);

    for (size_t i = 0; i < length; ++i)
        bytes[i] = (char) ('a' + i % 26);

    return bytes;
}

void makeLink (const juce::File& link, const juce::String& target)
{
    ASSERT_EQ (0, ::symlink (target.toRawUTF8(), link.getFullPathName().toRawUTF8()));
}

bool isLink (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
}

class SharedFileTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        folder = makeTemporaryFolder ("quorix-shared");
        place = folder.getChildFile ("data.bin");
    }

    void putBytes (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        // replaceWithData deletes the file for no bytes.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk() && out.setPosition (0) && out.truncate().wasOk());

        if (! bytes.isEmpty())
            out.write (bytes.getData(), bytes.getSize());
    }

    juce::Array<juce::File> backups() const
    {
        return folder.findChildFiles (juce::File::findFilesAndDirectories, false, "data.bin.*.bak");
    }

    juce::File folder, place;
};
}

TEST_F (SharedFileTest, ReadsOnlyPlainFilesAndNoMoreThanTheBound)
{
    struct Case
    {
        const char* name;
        std::function<void (SharedFileTest&)> make;
        bool present;
        bool whole;
        size_t bytes;
    };

    const Case cases[] = {
        { "missing", [] (SharedFileTest&) {}, false, false, 0 },
        { "empty", [] (SharedFileTest& t) { t.putBytes (t.place, {}); }, true, true, 0 },
        { "short", [] (SharedFileTest& t) { t.putBytes (t.place, bytesOfLength (7)); }, true, true, 7 },
        { "the bound", [] (SharedFileTest& t) { t.putBytes (t.place, bytesOfLength (limit)); }, true, true, limit },
        { "past the bound", [] (SharedFileTest& t) { t.putBytes (t.place, bytesOfLength (limit + 1)); }, true, false, limit },
        { "a folder", [] (SharedFileTest& t) { ASSERT_TRUE (t.place.createDirectory().wasOk()); }, true, false, 0 },
        // A pipe would block any reader until someone writes into it.
        { "a pipe", [] (SharedFileTest& t) { ASSERT_EQ (0, ::mkfifo (t.place.getFullPathName().toRawUTF8(), 0600)); }, true, false, 0 },
        { "a link to nowhere", [] (SharedFileTest& t) { makeLink (t.place, "gone.bin"); }, true, false, 0 },
        { "a link loop", [] (SharedFileTest& t) { makeLink (t.place, "data.bin"); }, true, false, 0 },
        { "a link to a file", [] (SharedFileTest& t) { t.putBytes (t.folder.getChildFile ("real.bin"), bytesOfLength (9));
                                                       makeLink (t.place, "real.bin"); }, true, true, 9 },
        { "a file where the folder should be", [] (SharedFileTest& t) { ASSERT_TRUE (t.folder.deleteRecursively());
                                                                        ASSERT_TRUE (t.folder.replaceWithText ("x")); }, false, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SetUp();
        c.make (*this);

        const auto snapshot = SharedFile (place, limit).read();

        EXPECT_EQ (c.present, snapshot.present);
        EXPECT_EQ (c.whole, snapshot.whole);
        ASSERT_EQ (c.bytes, snapshot.bytes.getSize());

        if (c.bytes > 0)
        {
            EXPECT_EQ (0, memcmp (bytesOfLength (c.bytes).getData(), snapshot.bytes.getData(), c.bytes));
        }
    }
}

// A pipe put into the place between any look at it and the open: a read never waits for a writer
// to come, and finds either the plain file, whole, or no plain file at all.
TEST_F (SharedFileTest, AReadNeverWaitsOnAPipeSwappedIntoThePlace)
{
    PlaceSwapper swapper (place);
    std::atomic<bool> done { false };
    int reads = 0, strange = 0;

    std::thread reader ([&]
    {
        for (; reads < 3000; ++reads)
        {
            const auto snapshot = SharedFile (place, limit).read();
            const bool plainFile = snapshot.plain && snapshot.whole && snapshot.bytes.toString() == "a plain file";
            const bool nothingRead = ! snapshot.plain && snapshot.bytes.isEmpty();
            strange += plainFile || nothingRead ? 0 : 1;
        }

        done = true;
    });

    const bool finished = waitUntil ([&done] { return done.load(); }, 30000);
    const auto swaps = swapper.stop();

    // A read stuck in its open is let go, so the test can end and tell.
    while (! done)
        PlaceSwapper::releaseBlockedReaders (place);

    reader.join();
    EXPECT_TRUE (finished) << "a read waited for a writer";
    EXPECT_EQ (0, strange);
    EXPECT_GT (swaps, 100);
}

TEST_F (SharedFileTest, SettingAsideNeverReplacesAnEarlierBackup)
{
    // Backups already there for this second and the next one, whichever the move lands in.
    const auto now = juce::Time::getCurrentTime();
    juce::Array<juce::File> earlier;

    for (const auto& when : { now, now + juce::RelativeTime::seconds (1) })
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            earlier.add (SharedFile::backupName (place, when, attempt));
            ASSERT_TRUE (earlier.getLast().replaceWithText ("earlier " + juce::String (earlier.size())));
        }

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        const auto original = bytesOfLength (30 + (size_t) round);
        putBytes (place, original);

        const auto backup = SharedFile (place, limit).moveAside();

        ASSERT_NE (juce::File(), backup);
        EXPECT_FALSE (place.exists());
        EXPECT_EQ (folder, backup.getParentDirectory());
        EXPECT_FALSE (earlier.contains (backup));
        juce::MemoryBlock kept;
        ASSERT_TRUE (backup.loadFileAsData (kept));
        EXPECT_EQ (original, kept);
    }

    for (int i = 0; i < earlier.size(); ++i)
        EXPECT_EQ ("earlier " + juce::String (i + 1), earlier[i].loadFileAsString());

    EXPECT_EQ (earlier.size() + 3, backups().size());
}

TEST_F (SharedFileTest, BackupNamesComeFromTheFilesOwnNameOnly)
{
    const juce::Time when (2024, 5, 11, 15, 30, 12, 0, true);   // months count from 0

    EXPECT_EQ (folder.getChildFile ("data.bin.20240611-153012.bak"), SharedFile::backupName (place, when, 0));
    EXPECT_EQ (folder.getChildFile ("data.bin.20240611-153012-2.bak"), SharedFile::backupName (place, when, 1));

    // A link's backup sits beside the link, never beside the target it leads to.
    const auto elsewhere = makeTemporaryFolder ("quorix-elsewhere");
    makeLink (place, elsewhere.getChildFile ("other.bin").getFullPathName());
    EXPECT_EQ (folder, SharedFile::backupName (place, when, 0).getParentDirectory());
}

TEST_F (SharedFileTest, WhatIsSetAsideIsTheEntryItselfEvenALinkOrAFolder)
{
    // A link that leads nowhere is renamed as a link: it still names its target.
    makeLink (place, "gone.bin");
    const auto linkBackup = SharedFile (place, limit).moveAside();
    ASSERT_NE (juce::File(), linkBackup);
    EXPECT_TRUE (isLink (linkBackup));
    EXPECT_EQ (folder.getChildFile ("gone.bin"), linkBackup.getLinkedTarget());
    EXPECT_FALSE (SharedFile::isPresent (place));

    // A folder goes with everything in it.
    ASSERT_TRUE (place.createDirectory().wasOk());
    ASSERT_TRUE (place.getChildFile ("inside.txt").replaceWithText ("kept"));
    const auto folderBackup = SharedFile (place, limit).moveAside();
    ASSERT_NE (juce::File(), folderBackup);
    EXPECT_EQ (juce::String ("kept"), folderBackup.getChildFile ("inside.txt").loadFileAsString());

    // Nothing there: nothing to rename.
    EXPECT_EQ (juce::File(), SharedFile (place, limit).moveAside());
}

TEST_F (SharedFileTest, ReplacingGoesThroughLinksAndKeepsThemLinks)
{
    const auto elsewhere = makeTemporaryFolder ("quorix-elsewhere");
    const auto target = elsewhere.getChildFile ("real.bin");
    putBytes (target, bytesOfLength (20));
    makeLink (place, target.getFullPathName());

    // A chain of two links as well.
    const auto second = folder.getChildFile ("second.bin");
    makeLink (second, "data.bin");

    const auto replacement = bytesOfLength (44);
    ASSERT_TRUE (SharedFile (second, limit).replace (replacement.getData(), replacement.getSize()));

    EXPECT_TRUE (isLink (place));
    EXPECT_TRUE (isLink (second));
    juce::MemoryBlock now;
    ASSERT_TRUE (target.loadFileAsData (now));
    EXPECT_EQ (replacement, now);
    EXPECT_EQ (target, SharedFile (second, limit).target());
    EXPECT_EQ (1, elsewhere.getNumberOfChildFiles (juce::File::findFilesAndDirectories));
}

// Another process holding the folder's lock is waited for: the lock here is granted only after
// the other process has done its work and let go.
TEST_F (SharedFileTest, TheLockHoldsOtherProcessesOff)
{
    int toParent[2];
    int toChild[2];
    ASSERT_EQ (0, pipe (toParent));
    ASSERT_EQ (0, pipe (toChild));
    const auto marker = folder.getChildFile ("done.txt");

    const pid_t child = fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        {
            const FileStoreLock lock (folder, FileStoreLock::giveUpIn (0));
            char c = lock.isHeld() ? 'y' : 'n';
            (void) ::write (toParent[1], &c, 1);
            (void) ::read (toChild[0], &c, 1);   // until the parent is waiting for the lock
            usleep (200 * 1000);
            marker.replaceWithText ("done");
        }

        _exit (0);
    }

    char held = 0;
    ASSERT_EQ (1, ::read (toParent[0], &held, 1));
    EXPECT_EQ ('y', held);
    const char go = 'g';
    ASSERT_EQ (1, ::write (toChild[1], &go, 1));

    {
        const FileStoreLock lock (folder, FileStoreLock::giveUpIn (10000));
        EXPECT_TRUE (lock.isHeld());
        EXPECT_EQ (juce::String ("done"), marker.loadFileAsString());

        // Inside it, this thread's own second lock does not wait for the first one: it is held
        // with it.
        const FileStoreLock inner (folder, FileStoreLock::giveUpIn (0));
        EXPECT_TRUE (inner.isHeld());
    }

    int status = 0;
    waitpid (child, &status, 0);
    EXPECT_TRUE (WIFEXITED (status));

    for (int fd : { toParent[0], toParent[1], toChild[0], toChild[1] })
        close (fd);
}
