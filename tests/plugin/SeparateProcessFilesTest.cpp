// Separate host processes sharing one home, each with the real plug-in binary and a synthesizer
// of its own (tests/plugin/driver): one whose disk stalls every write for seconds while the
// other stores a program, and one whose folder lock another process holds while it opens, runs
// and closes. Nothing is ever written past the lock, and at the next start every program of
// every process is in the user-bank file.

#include <gtest/gtest.h>

#include "core/controller/MidiCntrState.h"
#include "core/files/FileFaults.h"
#include "core/files/FileStoreLock.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/plugin/DriverProcess.h"
#include "tests/support/plugin/DriverProtocol.h"
#include "tests/support/synth/SynthRig.h"

#include <chrono>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <thread>

namespace
{
constexpr int openingSize = 14;

/** A home whose settings take the first synthesizer ports and whose user-bank file is whole. */
juce::File prepareHome()
{
    const auto home = useTemporaryHome();
    auto entries = SynthRig::defaultSettings();
    entries.set (1, "1");
    entries.set (2, "1");
    EXPECT_TRUE (ControllerSettings::writeFile (entries));

    juce::MemoryBlock image ((size_t) UserBankFileStore::fileSize);
    juce::Random (2024).fillBitsRandomly (image.getData(), image.getSize());
    EXPECT_TRUE (BankSet::file().replaceWithData (image.getData(), image.getSize()));
    return home;
}

bool fileHoldsProgram (int bank, int program, int seed)
{
    juce::MemoryBlock bytes;
    const auto record = DriverProtocol::recordFor (seed);
    const auto offset = (size_t) (openingSize + Bank_Program::bankSize * bank + program * Bank_Program::recordSize);

    return BankSet::file().loadFileAsData (bytes) && bytes.getSize() == (size_t) UserBankFileStore::fileSize
           && memcmp (static_cast<const char*> (bytes.getData()) + offset, record.data(), record.size()) == 0;
}

ino_t identityOfBankFile()
{
    struct stat info {};
    return ::stat (BankSet::file().getFullPathName().toRawUTF8(), &info) == 0 ? info.st_ino : 0;
}

/** Sets of changes waiting beside the files, and temporary files left behind by writers. */
juce::StringArray leftBeside()
{
    juce::StringArray names;

    for (const auto& file : entriesBesideTheLockFile (settingsFolderUnderHome()))
        if (file.getFileName().endsWith (".pending") || file.getFileName().startsWithChar ('.'))
            names.add (file.getFileName());

    return names;
}

/** A start of the plug-in in a process of its own, with nothing to do but open and close. */
void startAndCloseOnce()
{
    DriverProcess next;
    EXPECT_EQ (DriverProtocol::opened, next.ask ("open"));
    EXPECT_EQ (DriverProtocol::closed, next.ask ("close"));
    EXPECT_TRUE (next.finish());
}

double millisecondsOf (const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

class SlowDiskTest : public ::testing::TestWithParam<bool> {};
}

// The slow process's write (its timer's, once its program settled) holds the folder's lock
// through a two-second fsync; the other process stores its program meanwhile and waits for the
// lock, or leaves its program beside the file as it closes.
TEST_P (SlowDiskTest, EveryProcesssProgramIsInTheFileAtTheNextStart)
{
    const bool slowClosesFirst = GetParam();
    const auto mark = prepareHome().getChildFile ("slow writes");

    DriverProcess slow ({ std::string ("LD_PRELOAD=") + QUORIX_SLOW_FSYNC_PATH, "QUORIX_SLOW_FSYNC_MS=2000",
                          "QUORIX_SLOW_FSYNC_MARK=" + mark.getFullPathName().toStdString() });
    DriverProcess other;
    ASSERT_EQ (DriverProtocol::opened, slow.ask ("open"));
    ASSERT_EQ (DriverProtocol::opened, other.ask ("open"));

    ASSERT_EQ (DriverProtocol::stored, slow.ask (DriverProtocol::storeCommand (0, 30, 1)));
    ASSERT_TRUE (waitUntil ([&mark] { return mark.exists(); })) << "the slow process never wrote";
    ASSERT_EQ (DriverProtocol::stored, other.ask (DriverProtocol::storeCommand (1, 31, 2)));

    auto& first = slowClosesFirst ? slow : other;
    auto& second = slowClosesFirst ? other : slow;
    EXPECT_EQ (DriverProtocol::closed, first.ask ("close"));
    EXPECT_EQ (DriverProtocol::closed, second.ask ("close"));
    EXPECT_TRUE (first.finish());
    EXPECT_TRUE (second.finish());

    startAndCloseOnce();
    EXPECT_TRUE (fileHoldsProgram (0, 30, 1)) << "the slow process's program";
    EXPECT_TRUE (fileHoldsProgram (1, 31, 2)) << "the other process's program";
    EXPECT_EQ (juce::StringArray(), leftBeside());
}

INSTANTIATE_TEST_SUITE_P (CloseOrders, SlowDiskTest, ::testing::Bool(),
                          [] (const auto& test) { return test.param ? "SlowProcessClosesFirst" : "OtherProcessClosesFirst"; });

// This test's process holds the folder's lock while a host process opens the plug-in, receives a
// program, runs past several tries of its timer and closes.
TEST (SeparateProcessFilesTest, ALockHeldElsewhereNeitherStallsTheOpenNorIsWrittenPastNorLosesTheProgram)
{
    prepareHome();
    double freeOpenMs = 0.0;

    {
        DriverProcess free;
        freeOpenMs = millisecondsOf ([&free] { EXPECT_EQ (DriverProtocol::opened, free.ask ("open")); });
        EXPECT_EQ (DriverProtocol::closed, free.ask ("close"));
    }

    const auto untouched = identityOfBankFile();
    std::optional<FileStoreLock> held;
    held.emplace (settingsFolderUnderHome(), FileStoreLock::giveUpIn (10000));
    ASSERT_TRUE (held->isHeld());

    DriverProcess driver;
    const auto lockedOpenMs = millisecondsOf ([&driver] { EXPECT_EQ (DriverProtocol::opened, driver.ask ("open")); });
    EXPECT_LT (lockedOpenMs, freeOpenMs + 1500.0) << "the open waited for the lock";

    ASSERT_EQ (DriverProtocol::stored, driver.ask (DriverProtocol::storeCommand (2, 40, 3)));
    std::this_thread::sleep_for (std::chrono::milliseconds (2200));   // the timer tries, and waits
    EXPECT_EQ (untouched, identityOfBankFile());

    EXPECT_EQ (DriverProtocol::closed, driver.ask ("close"));
    EXPECT_TRUE (driver.finish());
    EXPECT_EQ (untouched, identityOfBankFile());
    EXPECT_EQ (1, leftBeside().size()) << "the program waits beside the file";

    held.reset();
    startAndCloseOnce();
    EXPECT_TRUE (fileHoldsProgram (2, 40, 3));
    EXPECT_EQ (juce::StringArray(), leftBeside());
}

// Two host processes on a share that refuses a lock on a folder opened for reading (NFS, through
// a shim in both): they keep each other out through the lock file, write their programs, and
// leave nothing waiting beside the files.
TEST (SeparateProcessFilesTest, OnAShareThatLocksNoFolderBothProcessesWriteTheirPrograms)
{
    prepareHome();
    const std::vector<std::string> nfs { std::string ("LD_PRELOAD=") + QUORIX_NFS_LOCK_PATH };

    {
        DriverProcess first (nfs);
        DriverProcess second (nfs);
        ASSERT_EQ (DriverProtocol::opened, first.ask ("open"));
        ASSERT_EQ (DriverProtocol::opened, second.ask ("open"));
        ASSERT_EQ (DriverProtocol::stored, first.ask (DriverProtocol::storeCommand (0, 20, 1)));
        ASSERT_EQ (DriverProtocol::stored, second.ask (DriverProtocol::storeCommand (2, 21, 3)));
        EXPECT_EQ (DriverProtocol::closed, first.ask ("close"));
        EXPECT_EQ (DriverProtocol::closed, second.ask ("close"));
        EXPECT_TRUE (first.finish());
        EXPECT_TRUE (second.finish());
    }

    EXPECT_TRUE (fileHoldsProgram (0, 20, 1)) << "the first process's program";
    EXPECT_TRUE (fileHoldsProgram (2, 21, 3)) << "the second process's program";
    auto left = leftBeside();
    left.removeString (FileStoreLock::lockFileOf (settingsFolderUnderHome()).getFileName());
    EXPECT_EQ (juce::StringArray(), left) << "nothing waits";
}

// This test's process holds the lock through the lock file alone, as a process on a share that
// locks no folder does; a host process whose folder lock works opens, stores a program and
// closes meanwhile. It keeps out all the same, and the program reaches the file at the next start.
TEST (SeparateProcessFilesTest, AProcessThatLocksTheFolderKeepsOutOfALockHeldThroughTheLockFileAlone)
{
    prepareHome();
    const auto untouched = identityOfBankFile();
    std::optional<FileStoreLock> held;

    {
        const FileFaults::Scoped nfs ([] (FileFaults::Call c, const juce::File&)
        {
            return c == FileFaults::Call::lockFolder ? FileFaults::Fault::unsupported : FileFaults::Fault::none;
        });

        held.emplace (settingsFolderUnderHome(), FileStoreLock::giveUpIn (10000));
        ASSERT_TRUE (held->isHeld());
    }

    {
        DriverProcess driver;
        ASSERT_EQ (DriverProtocol::opened, driver.ask ("open"));
        ASSERT_EQ (DriverProtocol::stored, driver.ask (DriverProtocol::storeCommand (2, 41, 4)));
        EXPECT_EQ (DriverProtocol::closed, driver.ask ("close"));
        EXPECT_TRUE (driver.finish());
    }

    EXPECT_EQ (untouched, identityOfBankFile()) << "written past the lock";
    EXPECT_EQ (1, leftBeside().size()) << "the program waits beside the file";

    held.reset();
    startAndCloseOnce();
    EXPECT_TRUE (fileHoldsProgram (2, 41, 4));
    EXPECT_EQ (juce::StringArray(), leftBeside());
}
