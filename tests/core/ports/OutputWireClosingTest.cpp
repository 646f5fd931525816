// Closing the wire in simulated time (WireSimulation): whatever is under way, the close is
// through within a bounded time and leaves the synthesizer silent: a SysEx under way ended, every
// note ended, the pedal up. And a move due now among thousands of delayed values costs their
// number, not its square.

#include <gtest/gtest.h>

#include "tests/support/core/ports/WireScenarios.h"

#include <algorithm>

namespace
{
using Bytes = std::vector<juce::uint8>;
using WireScenarios::farEndOf;

/** What a close must leave behind, and within how long of its start everything arrived. */
void expectSilentSoon (const WireSimulation& sim, double closedAtMs)
{
    const auto arrivals = sim.arrivals();
    const auto far = farEndOf (arrivals);
    EXPECT_EQ (far.notesSounding, 0) << "a note left sounding";
    EXPECT_EQ (far.pedalsDown, 0) << "the pedal left down";
    EXPECT_FALSE (far.inSysEx) << "the synthesizer left inside a SysEx";
    ASSERT_FALSE (arrivals.empty());
    EXPECT_LT (arrivals.back().arrivedMs - closedAtMs, 300.0) << "the close took the cable that long";
}

struct SysExRow
{
    int size;
    bool inPieces;
    bool fromHost;   // passed through, or the plug-in's own (a command)
};

class ClosingUnderASysEx : public ::testing::TestWithParam<SysExRow> {};
}

TEST_P (ClosingUnderASysEx, CutsAndEndsItThenEndsTheNoteWithinTheBound)
{
    const auto row = GetParam();
    OutputWire::Settings settings;
    settings.sysExInPieces = row.inPieces;
    WireSimulation sim (SimulatedMidiPort::cable(), settings);
    const auto dump = WireScenarios::dump (row.size);

    sim.send ({ 0x90, 60, 100 }, sim.nowMs);
    sim.runUntil (sim.nowMs + 5.0);

    if (row.fromHost)
        sim.send (dump, sim.nowMs);
    else
        sim.command (MidiRecord::Kind::command, 1, dump);

    sim.runUntil (sim.nowMs + 100.0);
    const double closedAt = sim.nowMs;
    sim.close();

    expectSilentSoon (sim, closedAt);

    const auto far = farEndOf (sim.arrivals());
    EXPECT_EQ (far.bytesInsideSysEx, 0);

    // In pieces it was under way and is cut; whole, the port took it whole at once (and dropped
    // it, being smaller than it: nothing of it was under way on the wire).
    const auto farEnd = sim.farEnd();
    const auto cut = std::find_if (farEnd.begin(), farEnd.end(), [] (const Bytes& m) { return m.size() > 3 && m[0] == 0xF0; });

    if (row.inPieces)
    {
        ASSERT_NE (cut, farEnd.end()) << "nothing of the dump arrived";
        EXPECT_LT ((int) cut->size(), row.size);
        EXPECT_EQ (cut->back(), 0xF7) << "the dump was cut without its end";
        EXPECT_NE (std::find (cut, farEnd.end(), Bytes { 0x80, 60, 0 }), farEnd.end()) << "the note off did not follow it";
    }
}

INSTANTIATE_TEST_SUITE_P (Dumps, ClosingUnderASysEx, ::testing::Values (
    SysExRow { 12000, true, true }, SysExRow { 20000, true, true }, SysExRow { 30000, true, true },
    SysExRow { 20000, true, false }, SysExRow { 20000, false, true }),
    [] (const auto& test)
    {
        return std::to_string (test.param.size) + (test.param.inPieces ? "InPieces" : "Whole")
             + (test.param.fromHost ? "FromHost" : "Own");
    });

//==================================================================================================
class ClosingWithNotesSounding : public ::testing::TestWithParam<int> {};

TEST_P (ClosingWithNotesSounding, EndsEveryNoteWithinTheBoundAllNotesOffWhereNoteOffsDoNotFit)
{
    const int notes = GetParam();
    WireSimulation sim;

    // At the pace the cable carries them, so that none is left out for being late.
    const double start = sim.nowMs;

    for (int n = 0; n < notes; ++n)
    {
        sim.runUntil (start + n * 1.2);
        sim.send ({ (juce::uint8) (0x90 + n / 128), (juce::uint8) (n % 128), 100 }, sim.nowMs);
    }

    sim.runUntilWritten();
    ASSERT_EQ (sim.figures().noteOnsLeftOut, 0);
    const double closedAt = sim.nowMs;
    sim.close();

    expectSilentSoon (sim, closedAt);

    // Few notes: each gets its own note off; many: the channels they fill get all-notes-off.
    int noteOffs = 0, allNotesOff = 0;

    for (const auto& a : sim.arrivals())
    {
        noteOffs += WireMessage::isNoteOff (a.bytes.data(), (int) a.bytes.size()) ? 1 : 0;
        allNotesOff += a.bytes.size() == 3 && (a.bytes[0] & 0xF0) == 0xB0 && a.bytes[1] == 123 ? 1 : 0;
    }

    if (notes <= 100)
        EXPECT_EQ (noteOffs, notes);
    else
        EXPECT_GT (allNotesOff, 0);

    EXPECT_LE (allNotesOff, (notes + 127) / 128);
}

INSTANTIATE_TEST_SUITE_P (Notes, ClosingWithNotesSounding, ::testing::Values (1, 100, 512, 2048));

//==================================================================================================
struct PedalRow
{
    const char* what;
    std::vector<Bytes> played;
    int pedalUps;   // controller 64 at 0 the close must write
};

class ClosingWithThePedal : public ::testing::TestWithParam<PedalRow> {};

TEST_P (ClosingWithThePedal, LiftsItWhereTheWireLeftItDown)
{
    const auto& row = GetParam();
    WireSimulation sim;

    for (const auto& message : row.played)
        sim.send (message, sim.nowMs);

    sim.runUntilWritten();
    const auto before = sim.arrivals().size();
    const double closedAt = sim.nowMs;
    sim.close();

    int pedalUps = 0;
    const auto arrivals = sim.arrivals();

    for (size_t i = before; i < arrivals.size(); ++i)
    {
        const auto& b = arrivals[i].bytes;
        pedalUps += b.size() == 3 && (b[0] & 0xF0) == 0xB0 && b[1] == 64 && b[2] == 0 ? 1 : 0;
    }

    EXPECT_EQ (pedalUps, row.pedalUps);

    if (row.pedalUps > 0)
        expectSilentSoon (sim, closedAt);
}

INSTANTIATE_TEST_SUITE_P (Pedals, ClosingWithThePedal, ::testing::Values (
    PedalRow { "Down", { { 0xB0, 64, 127 }, { 0x90, 60, 100 }, { 0x80, 60, 0 } }, 1 },
    PedalRow { "DownOnTwoChannels", { { 0xB0, 64, 127 }, { 0xB3, 64, 100 }, { 0x93, 60, 100 } }, 2 },
    PedalRow { "LiftedAgain", { { 0xB0, 64, 127 }, { 0xB0, 64, 0 } }, 0 },
    PedalRow { "ControllersReset", { { 0xB0, 64, 127 }, { 0xB0, 121, 0 } }, 0 },
    PedalRow { "NeverDown", { { 0x90, 60, 100 } }, 0 }),
    [] (const auto& test) { return std::string (test.param.what); });

//==================================================================================================
class WaitingValuesReplaced : public ::testing::TestWithParam<int> {};

TEST_P (WaitingValuesReplaced, AValueDueNowCostsTheNumberOfValuesItReplaces)
{
    const int values = GetParam();
    const auto pass = WireScenarios::passOverWaitingValues (values);

    // Each value it replaces is looked at once, and a few besides; walking the list from its
    // head for each one looked at values * values / 2.
    EXPECT_GE (pass.valuesLookedAt, (std::uint64_t) values);
    EXPECT_LE (pass.valuesLookedAt, (std::uint64_t) (2 * values + 16));
}

INSTANTIATE_TEST_SUITE_P (Counts, WaitingValuesReplaced, ::testing::Values (750, 3000, 32768));
