// The built plug-in, driven through the VST 2.4 interface as a host runs it in real time: eight
// parameters automated in every 64-sample block, MIDI clock on and notes passing through, for
// ten seconds. What reaches the synthesizer port must fit a 31,250-baud cable, lose no clock
// tick or note off, and leave the synthesizer with every parameter's last value.

#include <gtest/gtest.h>

#include "MessagePump.h"
#include "MidiCntrState.h"
#include "NrpnWire.h"
#include "SimulatedMophoX4.h"
#include "TestHome.h"
#include "VirtualMidiDeviceTable.h"
#include "VirtualMidiDevices.h"
#include "VstHost.h"

#include <chrono>
#include <thread>

namespace
{
using Bytes = std::vector<juce::uint8>;

constexpr int blockSize = 64;
constexpr double sampleRate = 48000.0;
constexpr int blocks = 7500;   // ten seconds
constexpr int automated[] = { 0, 2, 5, 20, 44, 101, 130, 184 };
constexpr size_t programHeader = 29;

/** A note on every quarter of a second, its note off an eighth later. */
std::vector<HostMidiEvent> notesOfBlock (int number, int& noteOffs)
{
    constexpr int blocksPerQuarterSecond = 12000 / blockSize;   // 187.5, so every 187 blocks
    std::vector<HostMidiEvent> events;
    const int phase = number % blocksPerQuarterSecond;

    if (phase == 0)
        events.push_back ({ 5, { 0x90, 60, 100 } });
    else if (phase == blocksPerQuarterSecond / 2)
    {
        events.push_back ({ 9, { 0x80, 60, 0 } });
        ++noteOffs;
    }

    return events;
}

float automationValue (int block, int index)
{
    return (float) ((block * 7 + index) % 101) / 100.0f;
}
}

TEST (PluginCableTest, AutomationWithClockAndNotesFitsTheCableAndEndsAtTheLastValues)
{
    useTemporaryHome();
    auto devices = std::make_shared<VirtualMidiDevices>();
    devices->addInput ("Synth Out");
    devices->addOutput ("Synth In");
    SimulatedMophoX4 synth;
    synth.connect (*devices, 0, 0);
    const auto cable = std::make_shared<SimulatedMidiPort>();
    devices->setOutputPort (0, cable);

    juce::StringArray entries { "1.4.4", "1", "1", "-1", "100", "0", "", "", "1" };

    while (entries.size() < 50)
        entries.add ("0");

    entries.set (44, "1");   // clock on
    ASSERT_TRUE (MidiCntrState::writeTextFile (MidiCntrState::settingsFile(), MidiCntrState::formatSettings (entries)));

    VirtualMidiDeviceTable table (devices);
    ASSERT_TRUE (table.installInto (QUORIX_PLUGIN_PATH));
    VstHost host;
    ASSERT_TRUE (host.load (QUORIX_PLUGIN_PATH)) << host.lastError();
    host.open();
    host.startProcessing (sampleRate, blockSize);
    auto channels = host.makeChannels (blockSize);
    int noteOffs = 0;

    const auto start = std::chrono::steady_clock::now();

    for (int b = 0; b < blocks; ++b)
    {
        HostTransport transport;
        transport.playing = true;
        transport.tempo = 120.0;
        transport.ppqPosition = b * blockSize * 2.0 / sampleRate;
        transport.samplePosition = (double) b * blockSize;
        host.setTransport (transport);

        for (const int index : automated)
            host.setParameter (index, automationValue (b, index));

        host.processBlock (notesOfBlock (b, noteOffs), channels);

        // Blocks at the pace of real time, as an audio device asks for them.
        if (b % 8 == 7)
            std::this_thread::sleep_until (start + std::chrono::microseconds ((long long) ((b + 1) * blockSize * 1.0e6 / sampleRate)));
    }

    const auto program = host.getChunk (1);
    ASSERT_EQ (program.size(), programHeader + 256);

    const auto synthHasLastValues = [&]
    {
        const auto edit = synth.editBuffer();

        for (const int index : automated)
            if (edit[(size_t) index] != program[programHeader + (size_t) index])
                return false;

        return true;
    };

    EXPECT_TRUE (waitUntil (synthHasLastValues, 20000)) << "the synthesizer did not end at the last values";
    host.unload();

    const auto sent = devices->sentTo (0);
    EXPECT_LE (cable->mostBytesInASecond(), 3125 + 12) << "more than the cable carries";
    EXPECT_LT (cable->longestBacklogMs(), 10.0) << "the port's buffer ran behind";
    EXPECT_EQ (cable->droppedMessages(), 0);
    EXPECT_EQ (NrpnWire::firstCutForm (synth.received()), -1);

    int ticks = 0, offs = 0;

    for (const auto& s : sent)
    {
        ticks += s.bytes == Bytes { 0xF8 } ? 1 : 0;
        offs += s.bytes == Bytes { 0x80, 60, 0 } ? 1 : 0;
    }

    // 120 bpm at 48 kHz: a tick every 1000 samples, 480 in ten seconds (the first block counts
    // from where the host's transport was before it).
    EXPECT_NEAR (ticks, 480, 1);
    EXPECT_EQ (offs, noteOffs);
    RecordProperty ("wireBytesPerSecond", cable->mostBytesInASecond());
}
