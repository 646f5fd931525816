// The built plug-in in the VST host, its output behind a simulated port and cable, in real time:
// what a user hears of the wire as a whole. Delayed automation arrives whole and never early, a
// value beside a pass-through stream is not starved, closing under a delay leaves no note
// sounding, and the clock does not wait behind a dump. Timing figures belong to the boundary
// benchmark; these tests judge only what is wrong at any speed.

#include <gtest/gtest.h>

#include "core/controller/MidiCntrState.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/core/ports/WireScenarios.h"
#include "tests/support/plugin/HostedSynthRig.h"
#include "tests/support/synth/SynthRig.h"
#include "tools/vsthost/VstHost.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
using Bytes = std::vector<juce::uint8>;
using Clock = std::chrono::steady_clock;

constexpr double sampleRate = 48000.0;
constexpr int cutoff = 20;        // host parameter 20: maximum 164, NRPN 15
constexpr int cutoffNrpn = 15;

double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

/** The plug-in with its output on a cable, the MIDI delay at 48 kHz set to `delayMs`. */
struct WireRig
{
    explicit WireRig (int delayMs, bool clock = false)
    {
        auto entries = SynthRig::defaultSettings();
        entries.set (1, "1");
        entries.set (2, "1");
        entries.set (10, "333");   // the latency entries are set up
        entries.set (12, juce::String (delayMs));
        entries.set (17, "0");     // delays on
        entries.set (44, clock ? "1" : "0");
        written = ControllerSettings::writeFile (entries);
        rig.devices->setOutputPort (0, cable);
    }

    bool start (int samplesPerBlock)
    {
        if (! rig.ready || ! written || ! host.load (QUORIX_PLUGIN_PATH))
            return false;

        host.open();
        host.startProcessing (sampleRate, samplesPerBlock);
        channels = host.makeChannels (samplesPerBlock);
        started = Clock::now();
        blockSize = samplesPerBlock;
        return true;
    }

    /** Block `number`, at the pace an audio device asks for it, the transport at 120 BPM. */
    void play (int number, const std::vector<HostMidiEvent>& events)
    {
        std::this_thread::sleep_until (started + std::chrono::microseconds ((long long) (number * blockSize * 1.0e6 / sampleRate)));
        host.setTransport (HostTransport::playingAtBlock (number, blockSize, sampleRate));
        host.processBlock (events, channels);
    }

    HostedSynthRig rig;
    std::shared_ptr<SimulatedMidiPort> cable = std::make_shared<SimulatedMidiPort>();
    VstHost host;
    AudioChannels channels;
    Clock::time_point started;
    int blockSize = 0;
    bool written = false;
};

struct FormArrival
{
    int value = 0;
    double writtenMs = 0.0;
};

/** The forms for `nrpn` that reached the port, with when each was written (clock between). */
std::vector<FormArrival> formsFor (int nrpn, const std::vector<SimulatedMidiPort::Arrival>& arrivals)
{
    std::vector<FormArrival> forms;
    int status = 0, controller = -1, number = -1, msb = 0;
    std::vector<int> data;

    for (const auto& arrival : arrivals)
        for (const auto byte : arrival.bytes)
        {
            if (byte >= 0xF8)
                continue;

            if (byte >= 0x80)
            {
                status = byte;
                data.clear();
                continue;
            }

            if ((status & 0xF0) != 0xB0)
                continue;

            data.push_back (byte);

            if (data.size() < 2)
                continue;

            controller = data[0];
            const int value = data[1];
            data.clear();

            if (controller == 99)
                number = value << 7;
            else if (controller == 98)
                number = (number & ~0x7F) | value;
            else if (controller == 6)
                msb = value;
            else if (controller == 38 && number == nrpn)
                forms.push_back ({ msb * 128 + value, arrival.writtenMs });
        }

    return forms;
}

int byteOfRampStep (int step) { return step % 165; }
}

// A ramp of 300 values, one every 10 ms, under a 50 ms delay: each value leaves at its own
// delayed time, none before it (the wire used to keep a waiting slot's first due time and hand
// it each newer value, so a ramp arrived thinned to a sixth and 48 ms early).
TEST (PluginWireFaultTest, DelayedAutomationRampArrivesWholeAndNeverBeforeItsTime)
{
    constexpr int delayMs = 50, blockSize = 480, steps = 300;
    WireRig wire (delayMs);
    ASSERT_TRUE (wire.start (blockSize)) << wire.host.lastError();
    std::vector<double> offeredMs;

    for (int b = 0; b < steps + 20; ++b)
    {
        if (b < steps)
        {
            offeredMs.push_back (nowMs());
            wire.host.setParameter (cutoff, (float) byteOfRampStep (b) / 164.0f);
        }

        wire.play (b, {});
    }

    EXPECT_TRUE (wire.rig.synth.waitUntilQuiet (300, 60000));
    wire.host.unload();

    const auto forms = formsFor (cutoffNrpn, wire.cable->arrivals());
    EXPECT_GE ((int) forms.size(), 250) << "the ramp arrived thinned";
    int early = 0;
    double earliest = 1.0e9;

    for (const auto& form : forms)
    {
        // The step it stands for: the last one offered with its value before it was written.
        int step = -1;

        for (int s = 0; s < steps; ++s)
            if (byteOfRampStep (s) == form.value && offeredMs[(size_t) s] <= form.writtenMs)
                step = s;

        ASSERT_GE (step, 0) << "a value nobody offered";
        const double ahead = offeredMs[(size_t) step] + delayMs - form.writtenMs;
        earliest = std::min (earliest, -ahead);
        early += ahead > 1.0 ? 1 : 0;
    }

    EXPECT_EQ (early, 0) << "values left before their delayed time, one by " << -earliest << " ms";
}

// CC 1 on channel 2 every 3.5 ms, passed through from the host under a 10 ms delay in blocks of
// 512 samples; a value offered beside it must not wait for the stream to stop.
TEST (PluginWireFaultTest, AFormBesideAPassThroughStreamIsNotStarved)
{
    constexpr int blockSize = 512, blocks = 200, offerBlock = 50, spacing = 168;   // 3.5 ms
    WireRig wire (10);
    ASSERT_TRUE (wire.start (blockSize)) << wire.host.lastError();
    double offeredMs = 0.0;

    for (int b = 0; b < blocks; ++b)
    {
        std::vector<HostMidiEvent> stream;

        for (int sample = ((b * blockSize + spacing - 1) / spacing) * spacing; sample < (b + 1) * blockSize; sample += spacing)
            stream.push_back ({ sample - b * blockSize, { 0xB1, 1, (unsigned char) ((sample / spacing) % 128) } });

        if (b == offerBlock)
        {
            offeredMs = nowMs();
            wire.host.setParameter (cutoff, 77.0f / 164.0f);
        }

        wire.play (b, stream);
    }

    EXPECT_TRUE (wire.rig.synth.waitUntilQuiet (300, 60000));
    wire.host.unload();

    const auto arrivals = wire.cable->arrivals();
    double lastOfStreamMs = 0.0;
    int streamed = 0;

    for (const auto& arrival : arrivals)
        if (arrival.bytes.size() == 3 && arrival.bytes[0] == 0xB1 && arrival.bytes[1] == 1)
        {
            lastOfStreamMs = arrival.writtenMs;
            ++streamed;
        }

    EXPECT_GT (streamed, 400) << "the stream did not pass through";
    const auto forms = formsFor (cutoffNrpn, arrivals);
    ASSERT_EQ (forms.size(), 1u);
    EXPECT_EQ (forms[0].value, 77);
    // The stream runs 1.6 s past the offer: a form that waits for it to stop was starved.
    EXPECT_LT (forms[0].writtenMs, lastOfStreamMs - 500.0) << "the form waited for the stream to stop";
    // Given its share it leaves within about two blocks (20 ms); kept waiting for a gap in the
    // stream it took 100 ms and more.
    EXPECT_LT (forms[0].writtenMs - offeredMs, 60.0) << "the form waited for a gap in the stream";
}

// Under a delay longer than closing waits for, a note off owed when the plug-in unloads must
// still reach the synthesizer once its note on has (it used to be dropped with the rest).
TEST (PluginWireFaultTest, UnloadingWithNoteOffsOwedUnderADelayLeavesNoNoteSounding)
{
    for (const int delayMs : { 150, 200 })
    {
        WireRig wire (delayMs);
        ASSERT_TRUE (wire.start (256)) << wire.host.lastError();
        const int noteOffBlock = (int) (sampleRate * (delayMs + 150) / 1000.0 / 256);

        for (int b = 0; b <= noteOffBlock; ++b)
            wire.play (b, b == 0 ? std::vector<HostMidiEvent> { { 0, { 0x90, 60, 100 } }, { 10, { 0x91, 64, 90 } } }
                          : b == noteOffBlock ? std::vector<HostMidiEvent> { { 0, { 0x80, 60, 0 } }, { 1, { 0x81, 64, 0 } } }
                                              : std::vector<HostMidiEvent>());

        wire.host.unload();

        const auto arrivals = wire.cable->arrivals();
        const auto ons = std::count_if (arrivals.begin(), arrivals.end(), [] (const auto& a) { return a.bytes.size() == 3 && (a.bytes[0] & 0xF0) == 0x90; });
        EXPECT_EQ (ons, 2) << delayMs << " ms: the note ons went out before closing";
        EXPECT_EQ (WireScenarios::hangingNotes (arrivals), 0) << delayMs << " ms: a note left sounding";
    }
}

// A 297-byte SysEx passed through from the host (95 ms of cable) while the clock runs at
// 120 BPM: the ticks go between its pieces instead of waiting behind it, and it arrives whole.
TEST (PluginWireFaultTest, ClockTicksDoNotWaitBehindADump)
{
    constexpr int blockSize = 256, blocks = 375, dumpBlock = 100;   // 2 s, the dump at 0.53 s
    WireRig wire (0, true);
    ASSERT_TRUE (wire.start (blockSize)) << wire.host.lastError();
    auto dump = WireScenarios::dump (297);
    dump[1] = 0x7D;   // a maker nobody is: the synthesizer passes it over

    for (int b = 0; b < blocks; ++b)
        wire.play (b, b == dumpBlock ? std::vector<HostMidiEvent> { { 0, dump } } : std::vector<HostMidiEvent>());

    EXPECT_TRUE (wire.rig.synth.waitUntilQuiet (300, 60000));
    wire.host.unload();

    const auto sysEx = wire.rig.synth.receivedSysEx();
    EXPECT_EQ (std::count (sysEx.begin(), sysEx.end(), dump), 1) << "the dump did not arrive whole";

    // Counted in the order the bytes reached the cable, not by the clock, so that a busy machine
    // cannot make the count wrong: a tick is due every 20.8 ms of the dump's 95 ms of cable,
    // and behind the whole dump none went out while it did.
    int ticks = 0, ticksWithinTheDump = 0;
    bool inTheDump = false;
    juce::uint8 previous = 0;

    for (const auto& arrival : wire.cable->arrivals())
    {
        for (const auto byte : arrival.bytes)
        {
            if (byte == 0xF8)
            {
                ++ticks;
                ticksWithinTheDump += inTheDump ? 1 : 0;
                continue;
            }

            if (previous == 0xF0 && byte == dump[1])
                inTheDump = true;
            else if (byte == 0xF7)
                inTheDump = false;

            previous = byte;
        }
    }

    ASSERT_GT (ticks, 40);
    EXPECT_GE (ticksWithinTheDump, 2) << "the ticks waited behind the dump";
}

// Unloading with a note sounding and a 20,000-byte SysEx from the host on the wire (6.4 s of
// cable): the unload waited 3 s, the dump was cut without its end and the note never ended.
// Now the unload returns at once, the synthesizer is out of the dump and silent, and nothing of
// the unloaded library writes afterwards.
TEST (PluginWireFaultTest, UnloadingUnderALongSysExIsQuickAndLeavesTheSynthesizerSilent)
{
    constexpr int blockSize = 256, dumpBlock = 10, blocks = 40;
    WireRig wire (0);
    ASSERT_TRUE (wire.start (blockSize)) << wire.host.lastError();
    auto dump = WireScenarios::dump (20000);
    dump[1] = 0x7D;   // a maker nobody is: the synthesizer passes it over

    for (int b = 0; b < blocks; ++b)
        wire.play (b, b == 0 ? std::vector<HostMidiEvent> { { 0, { 0x90, 60, 100 } } }
                      : b == dumpBlock ? std::vector<HostMidiEvent> { { 0, dump } }
                                       : std::vector<HostMidiEvent>());

    const auto unloading = Clock::now();
    wire.host.unload();
    const auto took = Clock::now() - unloading;
    const auto arrivals = wire.cable->arrivals();

    // About 200 ms; generous for a loaded machine, far from the 3 s it took.
    EXPECT_LT (took, std::chrono::milliseconds (1500));
    const auto far = WireScenarios::farEndOf (arrivals);
    EXPECT_EQ (far.sysExEnded, 1);
    EXPECT_FALSE (far.inSysEx) << "the dump was cut without its end";
    EXPECT_EQ (far.notesSounding, 0) << "the note was left sounding";

    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    EXPECT_EQ (wire.cable->arrivals().size(), arrivals.size()) << "the unloaded plug-in still wrote";
}

// The pedal down from the host, a note played and ended: the synthesizer kept sustaining after
// the plug-in let go of the port, the closing wire wrote nothing to lift it.
TEST (PluginWireFaultTest, LettingGoOfThePortWithThePedalDownLiftsIt)
{
    constexpr int blockSize = 256, blocks = 30;
    WireRig wire (0);
    ASSERT_TRUE (wire.start (blockSize)) << wire.host.lastError();

    for (int b = 0; b < blocks; ++b)
        wire.play (b, b == 0 ? std::vector<HostMidiEvent> { { 0, { 0xB0, 64, 127 } }, { 10, { 0x90, 60, 100 } } }
                      : b == 10 ? std::vector<HostMidiEvent> { { 0, { 0x80, 60, 0 } } }
                                : std::vector<HostMidiEvent>());

    EXPECT_TRUE (wire.rig.synth.waitUntilQuiet (300, 60000));
    wire.host.unload();

    const auto arrivals = wire.cable->arrivals();
    const auto far = WireScenarios::farEndOf (arrivals);
    EXPECT_EQ (far.pedalsDown, 0) << "the synthesizer keeps sustaining";
    EXPECT_EQ (far.notesSounding, 0);
    ASSERT_FALSE (arrivals.empty());
    EXPECT_EQ (arrivals.back().bytes, (Bytes { 0xB0, 64, 0 }));
}
