// The plug-in and the synthesizer end agreeing: after a program selection or a dump that comes
// while parameter changes still wait for their delay, after values that come from the
// synthesizer's own knobs, after two threads set one parameter at once, and with sixteen
// instances each changing every parameter on its own channel.

#include <gtest/gtest.h>

#include "core/model/DSI_Program.h"
#include "core/plugin/QuorixAudioProcessor.h"
#include "core/ports/MIDI_OUT_Control.h"
#include "core/protocol/SysExFrame.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/synth/NrpnWire.h"
#include "tests/support/synth/SynthRig.h"

#include <atomic>
#include <map>
#include <thread>

namespace
{
using Bytes = std::vector<juce::uint8>;

Bytes toBytes (const juce::Array<juce::uint8>& array) { return { array.begin(), array.end() }; }
juce::Array<juce::uint8> toArray (const Bytes& bytes) { return { bytes.data(), (int) bytes.size() }; }

/** A byte for `index` other than the one the edit buffer holds. */
int anotherValue (MidiCntrState& state, int index, int seed)
{
    const int top = juce::jmax (1, (int) state.tables.maximum[index]);
    const int value = seed % (top + 1);
    return value != state.bankSet.workingBank->getEditBufferByte (index) ? value : (value + 1) % (top + 1);
}

/** The host sets a parameter to a byte, as its automation does. */
void hostSets (QuorixAudioProcessor& processor, int index, int value)
{
    processor.setParameterValue (index, (float) value / (float) juce::jmax (1, (int) processor.state.tables.maximum[index]));
}

/** Several threads leaving a line together, again and again. */
class RoundStart
{
public:
    explicit RoundStart (int threads) : count (threads) {}

    void arriveAndWait()
    {
        const int round = generation.load();

        if (arrived.fetch_add (1) + 1 == count)
        {
            arrived = 0;
            generation.fetch_add (1);
            return;
        }

        // Spinning a while before yielding: the threads leave together, as closely as they can.
        for (int spins = 0; generation.load() == round; ++spins)
            if (spins > 10000)
                std::this_thread::yield();
    }

private:
    const int count;
    std::atomic<int> arrived { 0 }, generation { 0 };
};
}

//==================================================================================================
struct WaitingRow
{
    const char* what;
    int changes;
    bool dump;   // the user sends a loaded program as an edit-buffer dump; else selects U2:006
};

void PrintTo (const WaitingRow& row, std::ostream* out) { *out << row.what; }

class ChangesStillWaiting : public ::testing::TestWithParam<WaitingRow> {};

TEST_P (ChangesStillWaiting, ThenAProgramSelectionOrDumpLeavesTheSynthesizerWithWhatTheEditorShows)
{
    const auto& row = GetParam();
    SynthRig rig ({}, false);
    QuorixAudioProcessor processor;
    rig.external = &processor.state;
    auto& state = processor.state;

    // The plug-in's U2:006 is the synthesizer's (as after a bank receive).
    state.bankSet.bankList[1]->setProgramData (5, toArray (rig.synth.program (1, 5)));
    state.setLatency (0, { 200, 200, 200, 200, 200, 200, 200 });
    ASSERT_EQ (state.ports.currentDelayMs(), 200);

    // Host automation: the changes wait for the 200 ms delay.
    for (int k = 0; k < row.changes; ++k)
        hostSets (processor, k % 185, anotherValue (state, k % 185, 37 + 11 * k));

    if (row.dump)
    {
        // A program file loaded into the edit buffer, then sent.
        state.storeProgram (false, 0, 0, toArray (SimulatedMophoX4::makeRecord (3, 99)));
        state.ports.midiOut->sendSysEx (SysExFrame::editBufferDumpOf (state.bankSet.workingBank->getEditBuffer()));
    }
    else
    {
        state.selectProgram (1, 5, true);
    }

    ASSERT_TRUE (rig.settle());

    const auto synthHas = rig.synth.editBuffer();
    const auto editorShows = toBytes (state.bankSet.workingBank->getEditBuffer());
    EXPECT_EQ (synthHas, editorShows);

    if (! row.dump)
    {
        EXPECT_EQ (rig.synth.currentBank(), 1);
        EXPECT_EQ (rig.synth.currentProgram(), 5);
    }

    // Changes after it still go, after it.
    hostSets (processor, 20, anotherValue (state, 20, 3));
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ ((int) rig.synth.editBuffer()[20], state.bankSet.workingBank->getEditBufferByte (20));
}

INSTANTIATE_TEST_SUITE_P (Waiting, ChangesStillWaiting, ::testing::Values (
    WaitingRow { "24 changes, program selection", 24, false },
    WaitingRow { "200 changes, program selection", 200, false },
    WaitingRow { "24 changes, edit-buffer dump", 24, true },
    WaitingRow { "200 changes, edit-buffer dump", 200, true }),
    [] (const auto& test) { return "Row" + std::to_string (test.index); });

//==================================================================================================
struct ReceivedRow
{
    const char* what;
    int nrpn;
    int slot;      // where the tables put it
    int value;
};

void PrintTo (const ReceivedRow& row, std::ostream* out) { *out << row.what; }

class ValuesFromTheSynthesizer : public ::testing::TestWithParam<ReceivedRow> {};

TEST_P (ValuesFromTheSynthesizer, KeepTheirByteReachTheHostAtMostAtOneAndComeBackUnchangedIfAtAll)
{
    const auto& row = GetParam();
    SynthRig rig ({}, false);
    QuorixAudioProcessor processor;
    rig.external = &processor.state;
    auto& state = processor.state;
    ASSERT_EQ (state.indexForNrpn (row.nrpn), row.slot);
    rig.synth.clearReceived();

    rig.synth.sendNrpn (row.nrpn, row.value);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state.bankSet.workingBank->getEditBufferByte (row.slot) == row.value; }));
    pumpMessagesFor (100);   // the relay's round trip through the host
    ASSERT_TRUE (rig.settle());

    const int top = state.tables.maximum[row.slot];
    EXPECT_EQ (state.bankSet.workingBank->getEditBufferByte (row.slot), row.value) << "the byte was cut";
    const float hostValue = processor.getParameters()[row.slot]->getValue();
    EXPECT_LE (hostValue, 1.0f);
    EXPECT_FLOAT_EQ (hostValue, (float) juce::jmin (row.value, top) / (float) top);

    for (const auto& [nrpn, value] : NrpnWire::values (rig.synth.received()))
        EXPECT_EQ (value, row.value) << "NRPN " << nrpn << " was sent back changed";
}

INSTANTIATE_TEST_SUITE_P (Received, ValuesFromTheSynthesizer, ::testing::Values (
    ReceivedRow { "NRPN 94 above slot 105's maximum of 5", 94, 105, 60 },
    ReceivedRow { "NRPN 94 at the maximum", 94, 105, 5 },
    ReceivedRow { "NRPN 94 below the maximum", 94, 105, 3 },
    ReceivedRow { "NRPN 101 above slot 106's maximum of 1", 101, 106, 100 },
    ReceivedRow { "NRPN 101 at the maximum", 101, 106, 1 },
    ReceivedRow { "NRPN 15 above slot 20's maximum of 164", 15, 20, 200 },
    ReceivedRow { "NRPN 15 below the maximum", 15, 20, 100 }),
    [] (const auto& test) { return "Row" + std::to_string (test.index); });

//==================================================================================================
TEST (SynthAgreementTest, TwoThreadsSettingOneParameterAtOnceLeaveThePlugInAndTheSynthesizerAgreeing)
{
    SynthRig rig ({}, false);
    QuorixAudioProcessor processor;
    rig.external = &processor.state;
    auto& state = processor.state;

    // Parameters whose NRPN number no other slot shares, so the synthesizer's byte is theirs.
    std::map<int, int> slotsOfNrpn;

    for (int i = 0; i < 185; ++i)
        ++slotsOfNrpn[state.tables.nrpnOfIndex[i]];

    std::vector<int> slots;

    for (int i = 0; i < 185; ++i)
        if (slotsOfNrpn[state.tables.nrpnOfIndex[i]] == 1 && state.tables.maximum[i] >= 2)
            slots.push_back (i);

    // Each round both threads set one slot, each to a value of its own; every slot once a
    // cycle, and after each cycle the synthesizer must hold what the plug-in holds.
    constexpr int rounds = 2000;
    RoundStart start (2);
    int disagreeing = 0;

    const auto setter = [&] (int which, int first, int last)
    {
        for (int r = first; r < last; ++r)
        {
            const int slot = slots[(size_t) r % slots.size()];
            const int top = state.tables.maximum[slot];
            start.arriveAndWait();
            hostSets (processor, slot, which == 0 ? r % (top + 1) : (r * 7 + 1) % (top + 1));
        }
    };

    for (int first = 0; first < rounds; first += (int) slots.size())
    {
        const int last = juce::jmin (rounds, first + (int) slots.size());
        std::thread other ([&] { setter (1, first, last); });
        setter (0, first, last);
        other.join();

        ASSERT_TRUE (rig.settle());
        const auto synthHas = rig.synth.editBuffer();

        for (int r = first; r < last; ++r)
        {
            const int slot = slots[(size_t) r % slots.size()];
            disagreeing += synthHas[(size_t) slot] != state.bankSet.workingBank->getEditBufferByte (slot) ? 1 : 0;
        }
    }

    EXPECT_EQ (disagreeing, 0) << "of " << rounds << " rounds";
}

TEST (SynthAgreementTest, SixteenInstancesOnOnePortEachChangingEveryParameterOnItsChannelLoseNoLastValue)
{
    SynthRig rig ({}, false);
    std::vector<std::unique_ptr<QuorixAudioProcessor>> instances;

    for (int c = 1; c <= 16; ++c)
    {
        instances.push_back (std::make_unique<QuorixAudioProcessor>());
        instances.back()->state.ports.channel = c;
    }

    // Every instance changes every parameter at once, each on a thread of its own.
    std::map<std::pair<int, int>, int> expected;   // (channel, NRPN) -> last value
    std::vector<std::thread> threads;
    RoundStart start (16);

    for (int c = 1; c <= 16; ++c)
        for (int i = 0; i < 185; ++i)
            expected[{ c, instances[(size_t) c - 1]->state.tables.nrpnOfIndex[i] }] = anotherValue (instances[(size_t) c - 1]->state, i, c * 31 + i * 7);

    for (int c = 1; c <= 16; ++c)
    {
        auto& processor = *instances[(size_t) c - 1];

        threads.emplace_back ([&processor, &start, &expected, c]
        {
            start.arriveAndWait();

            for (int i = 0; i < 185; ++i)
                hostSets (processor, i, expected.at ({ c, processor.state.tables.nrpnOfIndex[i] }));
        });
    }

    for (auto& t : threads)
        t.join();

    ASSERT_TRUE (instances.front()->state.ports.midiOut->waitUntilWritten (60000));

    std::map<std::pair<int, int>, int> arrived;

    for (const auto& applied : NrpnWire::appliedValues (rig.synth.received()))
        arrived[{ applied.channel, applied.nrpn }] = applied.value;

    int lost = 0;

    for (const auto& [key, value] : expected)
    {
        const auto at = arrived.find (key);
        lost += at == arrived.end() || at->second != value ? 1 : 0;
    }

    EXPECT_EQ (lost, 0) << "of " << expected.size() << " last values";
}
