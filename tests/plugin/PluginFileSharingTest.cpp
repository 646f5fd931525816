// Several instances of the real plug-in binary in one host process share the user-bank and
// settings files: each receives a program of its own from its own synthesizer, and whatever
// order the host closes them in, every program reaches the file. A change also reaches the
// file while the instance still runs, so a host that is killed loses nothing.

#include <gtest/gtest.h>

#include "core/controller/MidiCntrState.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/core/ports/VirtualMidiDeviceTable.h"
#include "tests/support/core/ports/VirtualMidiDevices.h"
#include "tests/support/synth/SimulatedMophoX4.h"
#include "tests/support/synth/SynthRig.h"
#include "tools/vsthost/VstHost.h"

#if defined(__linux__)
 #include <X11/Xlib.h>

 #include "tools/vsthost/X11EditorWindow.h"
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <numeric>
#include <thread>

namespace
{
constexpr int openingSize = 14;

std::vector<juce::uint8> recordFor (int instance)
{
    auto record = SimulatedMophoX4::makeRecord (3, 40 + instance);
    record[3] = (juce::uint8) (10 + instance * 20);   // the host sees it as parameter 3
    return record;
}

/** Where instance k's program goes: bank k, program 30 + k. */
int slotOffsetFor (int instance)
{
    return openingSize + Bank_Program::bankSize * instance + (30 + instance) * Bank_Program::recordSize;
}

/** One simulated synthesizer per instance, each on its own pair of devices, handed to the
    binary before any instance is made. */
struct SharedFilesRig
{
    explicit SharedFilesRig (int count)
        : devices (std::make_shared<VirtualMidiDevices>())
    {
        useTemporaryHome();

       #if defined(__linux__)
        X11EditorWindow::prepareXlib();
       #endif

        for (int k = 0; k < count; ++k)
        {
            devices->addInput ("synth out " + juce::String (k + 1));
            devices->addOutput ("synth in " + juce::String (k + 1));
            synths.push_back (std::make_unique<SimulatedMophoX4>());
            synths.back()->connect (*devices, k, k);
        }

        table = std::make_unique<VirtualMidiDeviceTable> (devices);
        ready = table->installInto (QUORIX_PLUGIN_PATH);
    }

    /** The settings the next instance starts with: the ports of synthesizer k. */
    static bool useSynthesizer (int k)
    {
        auto entries = SynthRig::defaultSettings();
        entries.set (1, juce::String (k + 1));
        entries.set (2, juce::String (k + 1));
        return ControllerSettings::writeFile (entries);
    }

    std::unique_ptr<VstHost> open (int k)
    {
        auto host = std::make_unique<VstHost>();

        if (! useSynthesizer (k) || ! host->load (QUORIX_PLUGIN_PATH))
            return nullptr;

        host->open();
        return host;
    }

    /** Synthesizer k sends its program; true once instance k has it in its edit buffer. */
    bool sendProgram (int k, VstHost& host)
    {
        const auto record = recordFor (k);
        synths[(size_t) k]->sendShort (SimulatedMophoX4::programDump (k, 30 + k, record));
        return waitUntil ([&] { return std::abs (host.getParameter (3) - record[3] / 127.0f) < 1.0e-6f; });
    }

    bool ready = false;
    std::shared_ptr<VirtualMidiDevices> devices;
    std::vector<std::unique_ptr<SimulatedMophoX4>> synths;
    std::unique_ptr<VirtualMidiDeviceTable> table;
};

juce::MemoryBlock bankFileContents()
{
    juce::MemoryBlock bytes;
    BankSet::file().loadFileAsData (bytes);
    return bytes;
}

bool fileHoldsProgramOf (const juce::MemoryBlock& file, int instance)
{
    const auto record = recordFor (instance);
    return file.getSize() == (size_t) UserBankFileStore::fileSize
           && memcmp (static_cast<const char*> (file.getData()) + slotOffsetFor (instance), record.data(), record.size()) == 0;
}

std::string orderText (const std::vector<int>& order)
{
    std::string text;

    for (const int k : order)
        text += (char) ('A' + k);

    return text;
}
}

TEST (PluginFileSharingTest, EveryInstancesProgramReachesTheFileWhateverOrderTheHostClosesThemIn)
{
    for (const int count : { 2, 3 })
    {
        std::vector<int> closing ((size_t) count);
        std::iota (closing.begin(), closing.end(), 0);

        do
        {
            SCOPED_TRACE (std::to_string (count) + " instances closed in the order " + orderText (closing));
            SharedFilesRig rig (count);
            ASSERT_TRUE (rig.ready);
            std::vector<std::unique_ptr<VstHost>> hosts;

            for (int k = 0; k < count; ++k)
            {
                hosts.push_back (rig.open (k));
                ASSERT_NE (nullptr, hosts.back()) << "instance " << k;
            }

            for (int k = 0; k < count; ++k)
                ASSERT_TRUE (rig.sendProgram (k, *hosts[(size_t) k])) << "instance " << k;

            for (const int k : closing)
            {
                hosts[(size_t) k]->close();
                hosts[(size_t) k].reset();
            }

            const auto file = bankFileContents();

            for (int k = 0; k < count; ++k)
                EXPECT_TRUE (fileHoldsProgramOf (file, k)) << "instance " << k;
        }
        while (std::next_permutation (closing.begin(), closing.end()));
    }
}

// The instance opened first and never given a program closes last: before, it wrote its stale
// banks back over the program the other instance had stored.
TEST (PluginFileSharingTest, AnIdleInstanceClosedLastWritesNothing)
{
    SharedFilesRig rig (2);
    ASSERT_TRUE (rig.ready);

    auto idle = rig.open (0);
    ASSERT_NE (nullptr, idle);

    {
        auto active = rig.open (1);
        ASSERT_NE (nullptr, active);
        ASSERT_TRUE (rig.sendProgram (1, *active));
        active->close();
    }

    const auto afterActive = bankFileContents();
    ASSERT_TRUE (fileHoldsProgramOf (afterActive, 1));

    idle->close();
    EXPECT_EQ (afterActive, bankFileContents());
}

TEST (PluginFileSharingTest, AProgramReachesTheFileWhileThePlugInStillRuns)
{
    SharedFilesRig rig (1);
    ASSERT_TRUE (rig.ready);
    auto host = rig.open (0);
    ASSERT_NE (nullptr, host);
    ASSERT_TRUE (rig.sendProgram (0, *host));

    EXPECT_TRUE (waitUntil ([] { return fileHoldsProgramOf (bankFileContents(), 0); }));

    host->close();
}

#if defined(__linux__)
namespace
{
/** Out of sight of the tests that read the screen: every test process shares one display, and
    this editor's about page must not show where another test looks for its own. */
void moveOffScreen (unsigned long windowId)
{
    if (Display* display = XOpenDisplay (nullptr))
    {
        XMoveWindow (display, (Window) windowId, 8000, 8000);
        XSync (display, False);
        XCloseDisplay (display);
    }
}
}

// The editor of one instance stores its size in the settings; another instance, opened before
// and closed after it without an editor, leaves those entries as they are.
TEST (PluginFileSharingTest, SettingsOneInstanceStoredSurviveAnotherInstancesClose)
{
#if defined(QUORIX_HEADLESS_EDITOR)
    GTEST_SKIP() << "the plug-in was built with the blank stand-in for its editor, which stores no size";
#endif

    const char* display = std::getenv ("DISPLAY");

    if (display == nullptr || *display == '\0' || ! X11EditorWindow::displayAvailable())
        GTEST_SKIP() << "no X display; run under xvfb-run";

    for (const bool editorInstanceClosesFirst : { true, false })
    {
        SCOPED_TRACE (editorInstanceClosesFirst ? "the editor's instance closes first" : "the editor's instance closes last");
        SharedFilesRig rig (2);
        ASSERT_TRUE (rig.ready);
        auto idle = rig.open (0);
        auto withEditor = rig.open (1);
        ASSERT_TRUE (idle != nullptr && withEditor != nullptr);

        EditorSize size;
        ASSERT_TRUE (withEditor->editorRect (size));
        X11EditorWindow window;
        ASSERT_TRUE (window.create (size.width, size.height, "settings test"));
        moveOffScreen (window.windowId());
        ASSERT_TRUE (withEditor->openEditor (window.nativeHandle()));

        for (int i = 0; i < 20; ++i)
        {
            withEditor->idleEditor();
            window.pumpEvents();
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }

        withEditor->closeEditor();
        window.pumpEvents();

        if (editorInstanceClosesFirst)
        {
            withEditor->close();
            idle->close();
        }
        else
        {
            idle->close();
            withEditor->close();
        }

        const auto saved = SettingsFileStore::parse (ControllerSettings::file().loadFileAsString());
        ASSERT_EQ (82, saved.size());
        EXPECT_EQ (juce::String (size.width), saved[6]);
        EXPECT_EQ (juce::String (size.height), saved[7]);
        // The ports are those the editor's instance started with: the idle one changed none.
        EXPECT_EQ (juce::String ("2"), saved[1]);
    }
}
#endif
