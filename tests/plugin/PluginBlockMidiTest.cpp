// The built plug-in in a VST 2.4 host, its MIDI ports on virtual devices: what the audio blocks
// send to the synthesizer and hand back to the host.

#include <gtest/gtest.h>

#include "core/controller/MidiCntrState.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/core/ports/VirtualMidiDeviceTable.h"
#include "tests/support/core/ports/VirtualMidiDevices.h"
#include "tools/vsthost/VstHost.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
using Bytes = std::vector<juce::uint8>;

constexpr int blockSize = 512;
constexpr double sampleRate = 44100.0;

bool isClockMessage (const Bytes& bytes)
{
    return ! bytes.empty() && (bytes[0] == 0xF8 || bytes[0] == 0xFA || bytes[0] == 0xFB || bytes[0] == 0xFC || bytes[0] == 0xF2);
}

class PluginBlockMidiTest : public ::testing::Test
{
protected:
    static constexpr int keyboardInput = 1;
    static constexpr int synthOutput = 0;

    void SetUp() override
    {
        useTemporaryHome();
        devices = std::make_shared<VirtualMidiDevices>();
        devices->addInput ("Synth Out");
        devices->addInput ("Keyboard");
        devices->addOutput ("Synth In");

        // The ports as the MIDI setup page leaves them, clock on and the keyboard heard by the host.
        juce::StringArray entries { "1.4.4", "1", "1", "2", "100", "0", "", "", "1" };

        while (entries.size() < 50)
            entries.add ("0");

        entries.set (44, "1");
        entries.set (46, "1");
        ASSERT_TRUE (ControllerSettings::writeFile (entries));

        table = std::make_unique<VirtualMidiDeviceTable> (devices);
        ASSERT_TRUE (table->installInto (QUORIX_PLUGIN_PATH));
        ASSERT_TRUE (host.load (QUORIX_PLUGIN_PATH)) << host.lastError();
        host.open();
        host.startProcessing (sampleRate, blockSize);
        channels = host.makeChannels (blockSize);
    }

    void TearDown() override
    {
        host.unload();
        table.reset();
    }

    /** Runs blocks with the transport playing from `ppq` at 120 beats per minute. */
    void playBlocks (double ppq, int count)
    {
        HostTransport transport;
        transport.playing = true;
        transport.tempo = 120.0;

        for (int b = 0; b < count; ++b)
        {
            transport.ppqPosition = ppq + b * blockSize * 2.0 / sampleRate;
            transport.samplePosition = transport.ppqPosition * sampleRate / 2.0;
            host.setTransport (transport);
            host.processBlock ({}, channels);
        }
    }

    /** What reached the synthesizer's port once the plug-in's output has gone quiet. */
    std::vector<Bytes> sentToSynth (bool clock) const
    {
        waitUntilSteady ([this] { return devices->sentTo (synthOutput).size(); });
        std::vector<Bytes> sent;

        for (const auto& s : devices->sentTo (synthOutput))
            if (isClockMessage (s.bytes) == clock)
                sent.push_back (s.bytes);

        return sent;
    }

    std::shared_ptr<VirtualMidiDevices> devices;
    std::unique_ptr<VirtualMidiDeviceTable> table;
    VstHost host;
    AudioChannels channels;
};
}

TEST_F (PluginBlockMidiTest, TheHostsTransportDrivesTheSynthesizersClock)
{
    // Each block works with the position of the block before, so the first block sees the
    // stopped transport the plug-in starts with.
    playBlocks (0.0, 20);

    const auto clock = sentToSynth (true);
    ASSERT_GE (clock.size(), 3u);
    EXPECT_EQ (clock[0], (Bytes { 0xFC }));
    EXPECT_EQ (clock[1], (Bytes { 0xF2, 0, 0 }));
    EXPECT_EQ (clock[2], (Bytes { 0xFB }));

    // 19 running blocks of 512 samples: a tick every 919 samples from sample 0.
    const auto ticks = std::count (clock.begin(), clock.end(), Bytes { 0xF8 });
    EXPECT_EQ (ticks, (19 * 512 - 1) / 919 + 1);
    EXPECT_EQ ((long) clock.size(), 3 + ticks);

    // Stopping sends the stop and where it stopped, once; the block that first reports the
    // stop still runs on the playing position before it (its ticks are left out here).
    HostTransport stopped;
    stopped.ppqPosition = 8.1;
    host.setTransport (stopped);
    devices->clearSent (synthOutput);

    // At the pace of real time: each block's messages fall due within it, so those of a later
    // block go later.
    for (int b = 0; b < 4; ++b)
    {
        host.processBlock ({}, channels);
        std::this_thread::sleep_for (std::chrono::milliseconds (12));
    }

    auto afterStop = sentToSynth (true);
    afterStop.erase (std::remove (afterStop.begin(), afterStop.end(), Bytes { 0xF8 }), afterStop.end());
    EXPECT_EQ (afterStop, (std::vector<Bytes> { { 0xFC }, { 0xF2, 0x21, 0x00 } }));
    EXPECT_EQ (sentToSynth (true).back(), (Bytes { 0xF2, 0x21, 0x00 }));
}

TEST_F (PluginBlockMidiTest, HostNotesReachTheSynthesizerButNotBankOrProgram)
{
    const std::vector<HostMidiEvent> events = {
        { 0, { 0x90, 60, 100 } }, { 10, { 0xB0, 0, 1 } }, { 20, { 0xC0, 5 } },
        { 30, { 0xB0, 7, 90 } }, { 64, { 0x80, 60, 0 } },
    };

    host.processBlock (events, channels);

    EXPECT_EQ (sentToSynth (false), (std::vector<Bytes> { { 0x90, 60, 100 }, { 0xB0, 7, 90 }, { 0x80, 60, 0 } }));
    EXPECT_TRUE (host.outputEvents().empty());   // no monitoring: the host does not hear itself
}

TEST_F (PluginBlockMidiTest, KeyboardNotesComeBackToTheHostInTheNextBlock)
{
    host.processBlock ({}, channels);
    host.clearOutputEvents();

    // The keyboard controller's port forwards at once and queues the note for the plug-in's
    // message thread, which hands it to the host's queue.
    ASSERT_TRUE (devices->deliver (keyboardInput, { 0x91, 48, 90 }));
    EXPECT_EQ (sentToSynth (false), (std::vector<Bytes> { { 0x91, 48, 90 } }));

    // The hand-over happens on the plug-in's own message thread; wait for it generously.
    std::vector<PluginMidiEvent> heard;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (20);

    while (heard.empty() && std::chrono::steady_clock::now() < giveUp)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
        host.processBlock ({}, channels);
        heard = host.outputEvents();
    }

    ASSERT_EQ (heard.size(), 1u);
    EXPECT_FALSE (heard[0].isSysEx);
    EXPECT_EQ (heard[0].deltaFrames, 0);
    EXPECT_EQ (heard[0].bytes.size() >= 3 ? std::vector<unsigned char> (heard[0].bytes.begin(), heard[0].bytes.begin() + 3)
                                          : heard[0].bytes,
               (std::vector<unsigned char> { 0x91, 48, 90 }));

    // Handed over once.
    host.clearOutputEvents();
    host.processBlock ({}, channels);
    EXPECT_TRUE (host.outputEvents().empty());
}
