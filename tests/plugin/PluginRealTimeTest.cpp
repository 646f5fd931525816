// The built plug-in, driven through the VST 2.4 interface: the calls hosts make on their audio
// thread (events, blocks, parameter automation) allocate nothing, with the editor closed and
// open. The test thread is the host's audio thread; the plug-in runs its own message thread.

#include <gtest/gtest.h>

#include "core/controller/MidiCntrState.h"
#include "tests/support/common/AllocationCounter.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/core/ports/VirtualMidiDeviceTable.h"
#include "tests/support/core/ports/VirtualMidiDevices.h"
#include "tools/vsthost/VstHost.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#if defined(__linux__)
 #include "tools/vsthost/X11EditorWindow.h"
#endif

namespace
{
constexpr int blockSize = 64;
constexpr double sampleRate = 48000.0;
constexpr int automated[] = { 0, 2, 5, 20, 44, 101, 130, 184 };

struct Row
{
    const char* name;
    bool editorOpen;
    /** The synthesizer's output port open (clock and pass-through reach the device). */
    bool synthPortOpen;
    bool automate;
};

bool displayAvailable()
{
#if defined(__linux__)
    const char* display = std::getenv ("DISPLAY");

    if (display == nullptr || *display == '\0')
        return false;

    X11EditorWindow::prepareXlib();
    return X11EditorWindow::displayAvailable();
#else
    return false;
#endif
}

/** One plug-in instance on virtual devices, as a host runs it: clock on, transport rolling. */
class RealTimeRun
{
public:
    explicit RealTimeRun (const Row& row)
        : devices (std::make_shared<VirtualMidiDevices>())
    {
        useTemporaryHome();
        devices->addInput ("Synth Out");
        devices->addOutput ("Synth In");

        juce::StringArray entries { "1.4.4", "1", row.synthPortOpen ? "1" : "-1", "-1", "100", "0", "", "", "1" };

        while (entries.size() < 50)
            entries.add ("0");

        entries.set (44, "1");
        ready = ControllerSettings::writeFile (entries);

        table = std::make_unique<VirtualMidiDeviceTable> (devices);
        ready = ready && table->installInto (QUORIX_PLUGIN_PATH) && host.load (QUORIX_PLUGIN_PATH);

        if (! ready)
            return;

        host.open();
        host.startProcessing (sampleRate, blockSize);
        channels = host.makeChannels (blockSize, 0.25f);

        for (int i = 0; i < 4; ++i)
        {
            events.push_back ({ i * 16, { 0x90, (unsigned char) (60 + i), 100 } });
            events.push_back ({ i * 16 + 8, { 0x80, (unsigned char) (60 + i), 0 } });
        }

        events.push_back ({ 10, { 0xB0, 7, 100 } });
        events.push_back ({ 20, { 0xE0, 0x00, 0x50 } });
    }

    ~RealTimeRun()
    {
        closeEditor();
        host.unload();
    }

    /** Opens the editor on a thread of its own, the host's user-interface thread, which then
        keeps giving the editor its idle time (on Linux the framework makes that thread its
        message thread while the editor is open). */
    bool openEditor()
    {
#if defined(__linux__)
        EditorSize size;

        if (! host.editorRect (size))
            return false;

        std::atomic<int> opened { 0 };

        gui = std::thread ([this, size, &opened]
        {
            X11EditorWindow window;
            const bool shown = window.create (size.width, size.height, "real-time test")
                            && host.openEditor (window.nativeHandle());
            opened = shown ? 1 : -1;

            while (shown && ! closing)
            {
                host.idleEditor();
                window.pumpEvents();
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }

            if (shown)
                host.closeEditor();
        });

        while (opened == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        return opened > 0;
#else
        return false;
#endif
    }

    void closeEditor()
    {
        closing = true;

        if (gui.joinable())
            gui.join();
    }

    /** One block as a host runs it: automation, then the block's events and audio. Returns the
        allocations made on this thread inside the plug-in's calls. */
    long block (int number, bool automate)
    {
        host.setTransport (HostTransport::playingAtBlock (number, blockSize, sampleRate));

        const AllocationCounter counter;

        if (automate)
            for (const int index : automated)
                host.setParameter (index, (float) ((number * 7 + index) % 101) / 100.0f);

        host.processBlock (events, channels);
        return counter.count();
    }

    bool ready = false;
    std::shared_ptr<VirtualMidiDevices> devices;
    std::unique_ptr<VirtualMidiDeviceTable> table;
    VstHost host;
    AudioChannels channels;
    std::vector<HostMidiEvent> events;
    std::thread gui;
    std::atomic<bool> closing { false };
};
}

TEST (PluginRealTimeTest, AudioThreadCallsAllocateNothingWithTheEditorClosedOrOpen)
{
    if (! AllocationCounter::seesEveryAllocation())
        GTEST_SKIP() << "this build cannot watch malloc";

    const bool canOpenEditor = displayAvailable();

    // Parameter automation goes to the open synthesizer port, which paces it: what the port
    // hands on is the simulated device's business (its own work is not counted).
    const Row rows[] = {
        { "editor closed, port open", false, true, false },
        { "editor open, port open", true, true, false },
        { "editor closed, automation", false, true, true },
        { "editor open, automation", true, true, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);

        if (row.editorOpen && ! canOpenEditor)
            continue;

        RealTimeRun run (row);
        ASSERT_TRUE (run.ready) << run.host.lastError();

        if (row.editorOpen)
        {
            ASSERT_TRUE (run.openEditor());
        }

        // The first blocks pay for what a thread sets up once (its thread-local flags, the
        // adapter's event buffer at its largest).
        for (int b = 0; b < 20; ++b)
            run.block (b, row.automate);

        long allocations = 0;

        for (int b = 20; b < 600; ++b)
        {
            allocations += run.block (b, row.automate);

            // A block's worth of time, give or take: the message thread takes the events and
            // repaints meanwhile.
            if (b % 8 == 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        EXPECT_EQ (allocations, 0);

        if (row.synthPortOpen)
        {
            EXPECT_FALSE (run.devices->sentTo (0).empty()) << "nothing reached the synthesizer port";
        }

        if (row.automate)
        {
            EXPECT_NEAR (run.host.getParameter (44), (float) ((599 * 7 + 44) % 101) / 100.0f, 0.01f);
        }
    }
}
