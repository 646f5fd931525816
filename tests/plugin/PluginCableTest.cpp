// The built plug-in, driven through the VST 2.4 interface as a host runs it in real time, its
// output behind a simulated port with a 4 KB buffer and a 31,250-baud cable (or one 1 % slow)
// that drops what does not fit: parameters automated in every 64-sample block, MIDI clock on
// and notes passing through, for a few seconds. Nothing may be dropped or lost, no form cut,
// no value land on another parameter, and the synthesizer must end at every last value.

#include <gtest/gtest.h>

#include "core/controller/MidiCntrState.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/core/ports/VirtualMidiDeviceTable.h"
#include "tests/support/core/ports/VirtualMidiDevices.h"
#include "tests/support/synth/NrpnWire.h"
#include "tests/support/synth/SimulatedMophoX4.h"
#include "tools/vsthost/VstHost.h"

#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <thread>

namespace
{
using Bytes = std::vector<juce::uint8>;

constexpr int blockSize = 64;
constexpr double sampleRate = 48000.0;

struct Row
{
    const char* what;
    std::vector<int> automated;
    double percentSlower;
    int seconds;
};

void PrintTo (const Row& row, std::ostream* out) { *out << row.what; }

constexpr int hostParameters = 185;

std::vector<int> everyParameter()
{
    std::vector<int> all;

    for (int i = 0; i < hostParameters; ++i)
        all.push_back (i);

    return all;
}

/** A note on every quarter of a second, its note off an eighth later. */
std::vector<HostMidiEvent> notesOfBlock (int number, int& noteOns, int& noteOffs)
{
    constexpr int blocksPerQuarterSecond = 12000 / blockSize;   // 187.5, so every 187 blocks
    std::vector<HostMidiEvent> events;
    const int phase = number % blocksPerQuarterSecond;

    if (phase == 0)
    {
        events.push_back ({ 5, { 0x90, 60, 100 } });
        ++noteOns;
    }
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

/** The byte a host value stands for: the maximum times the value, in single precision, ties to even. */
int byteFor (int maximum, float value)
{
    return (int) std::nearbyint ((float) maximum * value);
}

/** The parameter tables' maxima, as a controller builds them. */
std::vector<int> maxima()
{
    useTemporaryHome();
    MidiCntrState state;
    std::vector<int> result;

    for (int i = 0; i < hostParameters; ++i)
        result.push_back (state.tables.maximum[i]);

    return result;
}
}

class PluginCableTest : public ::testing::TestWithParam<Row> {};

TEST_P (PluginCableTest, AutomationWithClockAndNotesFitsTheCableLosesNothingAndEndsAtTheLastValues)
{
    const auto& row = GetParam();
    const auto top = maxima();
    useTemporaryHome();
    auto devices = std::make_shared<VirtualMidiDevices>();
    devices->addInput ("Synth Out");
    devices->addOutput ("Synth In");
    SimulatedMophoX4 synth;
    synth.connect (*devices, 0, 0);
    const auto cable = std::make_shared<SimulatedMidiPort> (SimulatedMidiPort::cable (row.percentSlower));
    devices->setOutputPort (0, cable);

    juce::StringArray entries { "1.4.4", "1", "1", "-1", "100", "0", "", "", "1" };

    while (entries.size() < 50)
        entries.add ("0");

    entries.set (44, "1");   // clock on
    ASSERT_TRUE (ControllerSettings::writeFile (entries));

    VirtualMidiDeviceTable table (devices);
    ASSERT_TRUE (table.installInto (QUORIX_PLUGIN_PATH));
    VstHost host;
    ASSERT_TRUE (host.load (QUORIX_PLUGIN_PATH)) << host.lastError();
    host.open();
    host.startProcessing (sampleRate, blockSize);
    auto channels = host.makeChannels (blockSize);
    int noteOns = 0, noteOffs = 0;

    // Every byte the host gave each NRPN number, and the last one that changed a parameter
    // (only a change is sent), number by number.
    std::map<int, std::set<int>> given;
    std::map<int, int> lastGiven;
    std::map<int, int> byteOf;
    const int blocks = row.seconds * (int) sampleRate / blockSize;
    const auto start = std::chrono::steady_clock::now();

    for (int b = 0; b < blocks; ++b)
    {
        host.setTransport (HostTransport::playingAtBlock (b, blockSize, sampleRate));

        for (const int index : row.automated)
        {
            const int nrpn = SimulatedMophoX4::nrpnForSlot (index);
            const int byte = byteFor (top[(size_t) index], automationValue (b, index));
            given[nrpn].insert (byte);

            if (byteOf.count (index) == 0 || byteOf[index] != byte)
                lastGiven[nrpn] = byte;

            byteOf[index] = byte;
            host.setParameter (index, automationValue (b, index));
        }

        host.processBlock (notesOfBlock (b, noteOns, noteOffs), channels);

        // Blocks at the pace of real time, as an audio device asks for them.
        if (b % 8 == 7)
            std::this_thread::sleep_until (start + std::chrono::microseconds ((long long) ((b + 1) * blockSize * 1.0e6 / sampleRate)));
    }

    // Closing lets what is about to fall due go; the rest must be through before.
    EXPECT_TRUE (synth.waitUntilQuiet (300, 60000));
    host.unload();

    EXPECT_LE (cable->mostBytesInASecond(), 3125 + 12) << "more than the cable carries";
    EXPECT_LT (cable->longestBacklogMs(), 10.0) << "the port's buffer held a queue";
    EXPECT_EQ (cable->droppedMessages(), 0);

    const auto wire = synth.received();
    EXPECT_EQ (NrpnWire::firstCutForm (wire), -1);

    int ticks = 0, ons = 0, offs = 0;
    Bytes lastOfKey;

    for (const auto& message : wire)
    {
        ticks += message == Bytes { 0xF8 } ? 1 : 0;
        ons += message == Bytes { 0x90, 60, 100 } ? 1 : 0;
        offs += message == Bytes { 0x80, 60, 0 } ? 1 : 0;

        if (message.size() == 3 && (message[0] & 0xE0) == 0x80 && message[1] == 60)
            lastOfKey = message;
    }

    // 120 bpm at 48 kHz: a tick every 1000 samples (the first block counts from where the host's
    // transport was before it).
    EXPECT_NEAR (ticks, blocks * blockSize / 1000, 1);
    // Every row ends just after a note on whose note off the host never plays (the last block
    // falls between the two). Unloading ends that note, so the synthesizer hears one note off
    // more than the host played, and nothing of the key is left sounding.
    ASSERT_EQ (noteOns, noteOffs + 1) << "the rows no longer end inside a note";
    EXPECT_EQ (ons, noteOns);
    EXPECT_EQ (offs, noteOns);
    EXPECT_EQ (lastOfKey, (Bytes { 0x80, 60, 0 })) << "the last note is left sounding";

    // Every value the wire set is one the host gave that number, and the last is the last.
    std::map<int, int> lastArrived;
    int misapplied = 0;

    for (const auto& applied : NrpnWire::appliedValues (wire))
    {
        misapplied += given[applied.nrpn].count (applied.value) == 0 ? 1 : 0;
        lastArrived[applied.nrpn] = applied.value;
    }

    EXPECT_EQ (misapplied, 0) << "values landed on another parameter";
    EXPECT_EQ (lastArrived, lastGiven);
}

INSTANTIATE_TEST_SUITE_P (Automation, PluginCableTest, ::testing::Values (
    Row { "no automation", {}, 0.0, 2 },
    Row { "eight parameters", { 0, 2, 5, 20, 44, 101, 130, 184 }, 0.0, 6 },
    Row { "every parameter, cable 1 % slow", everyParameter(), 1.0, 4 }),
    [] (const auto& test) { return "Row" + std::to_string (test.index); });
