// The settings file and the user-bank file when writing them goes wrong: the process killed at
// any point of a save, the disk filling up part-way, and a settings folder that cannot be
// created at all, seen through the plug-in binary in the VST host.

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "core/controller/MidiCntrState.h"
#include "core/files/ClosingDeadline.h"
#include "core/files/FileFaults.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/core/files/PlaceSwapper.h"
#include "tests/support/core/files/ScopedFileSizeLimit.h"
#include "tools/vsthost/VstHost.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
juce::MemoryBlock contentsOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

juce::Array<juce::uint8> patternedRecord (int seed)
{
    juce::Array<juce::uint8> record;

    for (int i = 0; i < Bank_Program::recordSize; ++i)
        record.add ((juce::uint8) ((i * 11 + seed * 29 + 3) & 0xFF));

    return record;
}

/** One of the two files, with the controller's own save of it and two versions to switch
    between: save() writes version 0 or 1 the way the plug-in does. */
struct SavedFile
{
    const char* name;
    juce::File (*file)();
    void (*prepare) (MidiCntrState&, int version);
    bool (*save) (MidiCntrState&);
};

void prepareSettings (MidiCntrState& state, int version)
{
    // Versions differ in length as well as in contents.
    state.controllerSettings.settings.set (6, version == 0 ? "1191" : "1012");
    state.controllerSettings.settings.set (30, version == 0 ? "0" : "a longer entry than the first version has");
}

bool saveSettings (MidiCntrState& state)
{
    return ControllerSettings::writeFile (state.controllerSettings.settings);
}

/** The controller's own save: its changed entries on top of the newest file. */
bool saveSettingsOnTopOfTheFile (MidiCntrState& state)
{
    return state.controllerSettings.store.write (state.controllerSettings.settings, EntryFileStore::Write::always);
}

void prepareUserBanks (MidiCntrState& state, int version)
{
    for (int b = 0; b < 4; ++b)
        state.bankSet.bankList[b]->setProgramData (127, patternedRecord (version * 10 + b));
}

bool saveUserBanks (MidiCntrState& state)
{
    return state.bankSet.writeFile();
}

const SavedFile savedFiles[] = {
    { "settings", &ControllerSettings::file, &prepareSettings, &saveSettings },
    { "user banks", &BankSet::file, &prepareUserBanks, &saveUserBanks },
    { "settings on top of the file", &ControllerSettings::file, &prepareSettings, &saveSettingsOnTopOfTheFile },
};

/** What the file holds after a whole save of `version`. */
juce::MemoryBlock savedVersion (MidiCntrState& state, const SavedFile& saved, int version)
{
    saved.prepare (state, version);
    EXPECT_TRUE (saved.save (state));
    return contentsOf (saved.file());
}

/** A child process that saves the two versions in turn, over and over, until it is killed; it
    never returns into the test. */
pid_t startSavingChild (MidiCntrState& state, const SavedFile& saved)
{
    const pid_t child = fork();

    if (child == 0)
    {
        for (int i = 0; i < 100000; ++i)
        {
            saved.prepare (state, i % 2);
            saved.save (state);
        }

        _exit (0);
    }

    return child;
}

double secondsPerSave (MidiCntrState& state, const SavedFile& saved)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();

    for (int i = 0; i < 6; ++i)
    {
        saved.prepare (state, i % 2);
        saved.save (state);
    }

    return (juce::Time::getMillisecondCounterHiRes() - start) / 6000.0;
}
}

// SIGKILL at random moments of a child's endless saves: whatever the moment, the file holds one
// whole version, never a mix, a cut or nothing.
TEST (FileFaultTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFileWhole)
{
    for (const auto& saved : savedFiles)
    {
        SCOPED_TRACE (saved.name);
        useTemporaryHome();
        MidiCntrState state;

        const auto first = savedVersion (state, saved, 0);
        const auto second = savedVersion (state, saved, 1);
        ASSERT_NE (first, second);

        // Killing within a few saves' time lands anywhere in the cycle of two saves.
        const double span = juce::jmax (0.0005, 4.0 * secondsPerSave (state, saved));
        juce::Random random (20240611);
        int sawFirst = 0, sawSecond = 0;

        for (int round = 0; round < 40; ++round)
        {
            const pid_t child = startSavingChild (state, saved);
            ASSERT_GT (child, 0);
            usleep ((useconds_t) (random.nextDouble() * span * 1.0e6));
            kill (child, SIGKILL);
            int status = 0;
            waitpid (child, &status, 0);

            const auto onDisk = contentsOf (saved.file());
            ASSERT_TRUE (onDisk == first || onDisk == second) << "round " << round << ": " << onDisk.getSize() << " bytes";
            (onDisk == first ? sawFirst : sawSecond)++;
        }

        // Which versions the kills happened to leave depends on timing; only whole ones count.
        std::printf ("[ %s ] kills left version 1 %d times, version 2 %d times\n", saved.name, sawFirst, sawSecond);

        // And the next start reads what is there, and removes what the killed saves left behind.
        MidiCntrState next;
        EXPECT_FALSE (next.controllerSettings.settingsInvalid);
        const auto lastRecord = next.bankSet.bankList[3]->getProgramData (127);
        EXPECT_TRUE (saved.file() != BankSet::file() || lastRecord == patternedRecord (3) || lastRecord == patternedRecord (13));

        for (const auto& entry : entriesBesideTheLockFile (saved.file().getParentDirectory(), juce::File::findFiles, ".*"))
            ADD_FAILURE() << "left behind: " << entry.getFileName();
    }
}

// A size limit hit at any length of the new file (a full disk) fails the save and leaves the old
// file exactly as it was.
TEST (FileFaultTest, ASaveCutShortAtAnyLengthLeavesTheOldFile)
{
    const int bankImage = UserBankFileStore::fileSize;
    const std::pair<int, std::vector<int>> limits[] = {
        { 0, { 0, 1, 2, 100, 256, 300 } },
        { 1, { 0, 1, 13, 14, 4096, 14 + 32768, 14 + 2 * 32768 - 1, 14 + 3 * 32768 + 5, bankImage - 13, bankImage - 1 } },
        { 2, { 0, 1, 2, 100, 256, 300 } },
    };

    for (const auto& [which, sizes] : limits)
    {
        const auto& saved = savedFiles[which];
        SCOPED_TRACE (saved.name);
        useTemporaryHome();
        MidiCntrState state;
        const auto old = savedVersion (state, saved, 0);
        ASSERT_GT (old.getSize(), 0u);

        for (const int size : sizes)
        {
            SCOPED_TRACE (size);
            saved.prepare (state, 1);

            {
                const ScopedFileSizeLimit limit ((rlim_t) size);
                EXPECT_FALSE (saved.save (state));
            }

            EXPECT_EQ (old, contentsOf (saved.file()));
        }

        // No temporary file is left behind either (hidden ones included).
        for (const auto& entry : entriesBesideTheLockFile (saved.file().getParentDirectory()))
            EXPECT_TRUE (entry.getFileName() == ControllerSettings::file().getFileName() || entry.getFileName() == BankSet::file().getFileName())
                << entry.getFileName();
    }
}

// The settings folder's place taken by a plain file, so neither file can be read or written
// (root ignores permissions, so a read-only folder would not do): the plug-in starts with the
// silent defaults, answers the host, and closes without touching that file.
TEST (FileFaultTest, AnUnwritableSettingsFolderGivesTheBinaryItsDefaultsAndNoCrash)
{
    useTemporaryHome();
    const auto folder = settingsFolderUnderHome();
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));

    {
        VstHost host;
        ASSERT_TRUE (host.load (QUORIX_PLUGIN_PATH)) << host.lastError();
        host.open();

        const auto bank = host.getChunk (0);
        EXPECT_EQ (32793u, bank.size());
        EXPECT_EQ ("Untitled        ", host.programNameIndexed (5));

        host.setParameter (20, 0.5f);
        host.startProcessing (44100.0, 128);
        auto channels = host.makeChannels (128, 0.5f);
        host.processBlock ({ { 0, { 0x90, 60, 100 } } }, channels);
        host.stopProcessing();
        host.close();
    }

    EXPECT_TRUE (folder.existsAsFile());
    EXPECT_EQ (juce::String ("not a folder"), folder.loadFileAsString());
}

// Pipes put into the places of both files, again and again, while a host opens and closes the
// plug-in: opening never waits for a writer to come to a pipe.
TEST (FileFaultTest, OpeningThePlugInNeverWaitsOnAPipeSwappedIntoAFilesPlace)
{
    useTemporaryHome();
    ASSERT_TRUE (settingsFolderUnderHome().createDirectory().wasOk());
    const auto bankFile = BankSet::file();
    const auto settingsFile = ControllerSettings::file();
    PlaceSwapper banks (bankFile);
    PlaceSwapper settings (settingsFile);
    constexpr int opens = 6;
    std::atomic<int> opened { 0 };
    std::atomic<bool> done { false };

    std::thread host ([&]
    {
        for (int i = 0; i < opens; ++i)
        {
            VstHost plugin;

            if (plugin.load (QUORIX_PLUGIN_PATH))
            {
                plugin.open();
                ++opened;
            }
        }

        done = true;
    });

    const bool finished = waitUntil ([&done] { return done.load(); }, 60000);
    const auto swaps = banks.stop() + settings.stop();

    // An open stuck on a pipe is let go, so the test can end and tell.
    while (! done)
    {
        PlaceSwapper::releaseBlockedReaders (bankFile);
        PlaceSwapper::releaseBlockedReaders (settingsFile);
    }

    host.join();
    EXPECT_TRUE (finished) << "an open waited for a writer";
    EXPECT_EQ (opens, opened.load());
    EXPECT_GT (swaps, 0);
}

// A host closing ten instances one after another while another program holds both files (their
// renames refused as busy, or the files not to be opened): the closes share one bounded wait, and
// every instance's change reaches the files at the next start.
class BusyFilesAtCloseTest : public ::testing::TestWithParam<std::pair<const char*, FileFaults::Call>> {};

TEST_P (BusyFilesAtCloseTest, TenInstancesCloseWithinOneSharedWaitAndLoseNothing)
{
    useTemporaryHome();
    constexpr int instances = 10;

    {
        MidiCntrState first;   // both files made
    }

    std::vector<std::unique_ptr<MidiCntrState>> states;

    for (int i = 0; i < instances; ++i)
    {
        states.push_back (std::make_unique<MidiCntrState>());
        states.back()->controllerSettings.settings.set (6, juce::String (1000 + i));
        states.back()->bankSet.bankList[i % 4]->setProgramData (i, patternedRecord (i));
    }

    // Quiet for longer than a run of closes, so these ten make one run of their own.
    juce::Thread::sleep ((int) ClosingDeadline::quietMs + 100);
    const auto call = GetParam().second;
    double tookMs = 0.0;

    {
        const FileFaults::Scoped busy ([call] (FileFaults::Call c, const juce::File& file)
        {
            const bool shared = file == BankSet::file() || file == ControllerSettings::file();
            return c == call && shared ? FileFaults::Fault::busy : FileFaults::Fault::none;
        });

        const auto start = juce::Time::getMillisecondCounterHiRes();
        states.clear();
        tookMs = juce::Time::getMillisecondCounterHiRes() - start;
    }

    EXPECT_LT (tookMs, 2500.0) << "ten closes waited far longer than the one shared second";

    MidiCntrState next;
    EXPECT_EQ (juce::String (1000 + instances - 1), next.controllerSettings.settings[6]);

    for (int i = 0; i < instances; ++i)
        EXPECT_EQ (patternedRecord (i), next.bankSet.bankList[i % 4]->getProgramData (i)) << "instance " << i;
}

INSTANTIATE_TEST_SUITE_P (Faults, BusyFilesAtCloseTest,
                          ::testing::Values (std::make_pair ("RenameBusy", FileFaults::Call::rename),
                                             std::make_pair ("FilesHeldOpen", FileFaults::Call::openToRead)),
                          [] (const auto& test) { return std::string (test.param.first); });
