// The built plug-in in the VST host, its output behind a simulated port and cable, handed far
// more in one block than the cable can carry: something must give, but never a note off whose
// note on went out, nor a clock tick.

#include <gtest/gtest.h>

#include "core/controller/MidiCntrState.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/plugin/HostedSynthRig.h"
#include "tests/support/synth/SynthRig.h"
#include "tools/vsthost/VstHost.h"

#include <algorithm>
#include <thread>

namespace
{
constexpr int blockSize = 256;
constexpr double sampleRate = 48000.0;

struct Heard
{
    int ons = 0;
    int offs = 0;
    int ticks = 0;
    int hanging = 0;   // keys whose last note on has no note off after it
};

Heard hear (const std::vector<std::vector<juce::uint8>>& received)
{
    Heard heard;
    std::vector<int> sounding (16 * 128, 0);

    for (const auto& message : received)
    {
        heard.ticks += message == std::vector<juce::uint8> { 0xF8 } ? 1 : 0;

        if (message.size() != 3 || (message[0] & 0xE0) != 0x80)
            continue;

        const bool on = (message[0] & 0xF0) == 0x90;
        const int key = (message[0] & 0x0F) * 128 + message[1];
        heard.ons += on ? 1 : 0;
        heard.offs += on ? 0 : 1;
        sounding[(size_t) key] = on ? sounding[(size_t) key] + 1 : 0;
    }

    heard.hanging = (int) (sounding.size() - (size_t) std::count (sounding.begin(), sounding.end(), 0));
    return heard;
}
}

class PluginBurstTest : public ::testing::TestWithParam<int> {};

TEST_P (PluginBurstTest, EveryNoteOffWhoseNoteOnWentOutGoesOutAndNoClockTickIsLost)
{
    const int events = GetParam();
    HostedSynthRig rig;
    ASSERT_TRUE (rig.ready);
    const auto cable = std::make_shared<SimulatedMidiPort>();
    rig.devices->setOutputPort (0, cable);

    auto entries = SynthRig::defaultSettings();
    entries.set (1, "1");
    entries.set (2, "1");
    entries.set (44, "1");   // clock on
    ASSERT_TRUE (ControllerSettings::writeFile (entries));

    VstHost host;
    ASSERT_TRUE (host.load (QUORIX_PLUGIN_PATH)) << host.lastError();
    host.open();
    host.startProcessing (sampleRate, blockSize);
    auto channels = host.makeChannels (blockSize);

    // Each note on followed by its note off, on channels 2 to 16, all in block 10; the clock
    // runs throughout, a second of it, in real time.
    std::vector<HostMidiEvent> burst;

    for (int i = 0; i < events; ++i)
    {
        const int n = (i / 2) % (15 * 128);
        const bool on = i % 2 == 0;
        burst.push_back ({ i * blockSize / events, { (unsigned char) ((on ? 0x90 : 0x80) + 1 + n / 128),
                                                     (unsigned char) (n % 128), (unsigned char) (on ? 100 : 0) } });
    }

    constexpr int blocks = (int) (sampleRate / blockSize);

    for (int b = 0; b < blocks; ++b)
    {
        HostTransport transport;
        transport.playing = true;
        transport.ppqPosition = b * blockSize * 2.0 / sampleRate;
        transport.samplePosition = (double) b * blockSize;
        host.setTransport (transport);
        host.processBlock (b == 10 ? burst : std::vector<HostMidiEvent>(), channels);
        std::this_thread::sleep_for (std::chrono::microseconds ((int) (blockSize * 1.0e6 / sampleRate)));
    }

    // The wire may lag far behind on a slow (instrumented, loaded) machine: what must arrive is
    // waited for, within a generous limit, rather than a guessed quiet spell.
    const int expectedTicks = blocks * blockSize / 1000;
    waitUntil ([&]
    {
        const auto heard = hear (rig.synth.received());
        return heard.hanging == 0 && heard.offs == heard.ons && heard.ticks >= expectedTicks - 1;
    }, 60000);
    EXPECT_TRUE (rig.synth.waitUntilQuiet (300, 60000));
    host.unload();

    EXPECT_EQ (cable->droppedMessages(), 0);
    const auto heard = hear (rig.synth.received());
    EXPECT_EQ (heard.hanging, 0) << "notes left hanging";
    EXPECT_EQ (heard.offs, heard.ons) << "a note on without its note off, or the other way round";
    EXPECT_GT (heard.ons, 0);

    // 120 bpm at 48 kHz: a tick every 1000 samples (the first block counts from where the host's
    // transport was before it).
    EXPECT_NEAR (heard.ticks, expectedTicks, 1);
}

INSTANTIATE_TEST_SUITE_P (Bursts, PluginBurstTest, ::testing::Values (1200, 3000, 10000),
                          [] (const auto& test) { return std::to_string (test.param) + "Events"; });
