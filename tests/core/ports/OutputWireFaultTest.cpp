// Faults a user hears on the wire, in simulated time (WireSimulation): delayed automation that
// arrives thinned and early, forms shut out by a stream, notes left hanging, clock waiting behind
// a dump, a burst that stalls a pass, a value overtaking the selection it was offered after.

#include <gtest/gtest.h>

#include "tests/support/core/ports/WireScenarios.h"
#include "tests/support/synth/NrpnWire.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace
{
using Bytes = std::vector<juce::uint8>;
using WireScenarios::dump;
using WireScenarios::hangingNotes;

// Whole messages are compared, velocity included: a note on with velocity 90 is not counted as the
// same key struck with 100.
int countOf (const std::vector<SimulatedMidiPort::Arrival>& arrivals, const Bytes& bytes)
{
    return (int) std::count_if (arrivals.begin(), arrivals.end(), [&] (const auto& a) { return a.bytes == bytes; });
}

// Sorts its own copy, so the caller's order stays. For an even count it takes the upper of the two
// middle values: 1, 2, 3, 4 gives index 2, which is 3. An empty list gives 0.
double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}
}

//==================================================================================================
class DelayedAutomation : public ::testing::TestWithParam<int> {};

// The count is asserted before anything else: it shows that values were not merged away, and it
// keeps min_element from being dereferenced on an empty list. Lateness is measured against the
// delayed time, so a negative figure is an early value, with 2 ms of tolerance.
TEST_P (DelayedAutomation, EveryValueOfARampLeavesAtItsOwnDelayedTimeNeverEarly)
{
    const auto lateness = WireScenarios::delayedRamp (GetParam());

    ASSERT_GE (lateness.size(), 250u) << "values were merged away although the cable had room";
    EXPECT_GT (median (lateness), -2.0) << "values left before their delayed time";
    EXPECT_LT (median (lateness), 15.0);
    EXPECT_GT (*std::min_element (lateness.begin(), lateness.end()), -2.0) << "a value left before its time";
}

INSTANTIATE_TEST_SUITE_P (Delays, DelayedAutomation, ::testing::Values (10, 50, 200, 1000),
                          [] (const auto& test) { return std::to_string (test.param) + "ms"; });

TEST (DelayedAutomationTest, ValuesBeyondWhatTheCableCarriesMergeButNoneLeavesEarly)
{
    WireSimulation sim;

    // 40 parameters, each a new value every 2 ms, 200 ms late: far beyond the cable.
    for (int i = 0; i < 500; ++i)
    {
        sim.runUntil (1000.0 + i * 2.0);

        for (int p = 0; p < 40; ++p)
            sim.offer (1, p, (i + p) % 128, sim.nowMs + 200.0);
    }

    sim.runUntilWritten();

    // Each value (i + p) % 128 of parameter p was due at 1200 + 2 i at the earliest.
    int msb = 0, lsb = 0;

    for (const auto& a : sim.arrivals())
    {
        if (a.bytes.size() != 3 || a.bytes[0] != 0xB0)
            continue;

        // The parameter number is kept from one message to the next, because a form for the
        // parameter already selected may come without its controllers 99 and 98.
        msb = a.bytes[1] == 99 ? a.bytes[2] : msb;
        lsb = a.bytes[1] == 98 ? a.bytes[2] : lsb;

        // Controller 38 completes a value, so this is where the parameter and the arrival time can
        // be judged. The values offered here stay below 128 and fit in it whole.
        if (a.bytes[1] == 38)
        {
            const int p = msb * 128 + lsb;
            // Solves (i + p) % 128 for the smallest i. For parameter 39 and value 5, 5 - 39 is
            // -34, and adding 128 gives step 94, since 94 + 39 = 133 wraps to 5. That value was
            // first due at 1200 + 188 = 1388 ms. The values repeat after 128 steps, so a later
            // repeat is held to the earliest due time too.
            const int firstI = ((a.bytes[2] - p) % 128 + 128) % 128;
            ASSERT_GE (a.arrivedMs, 1200.0 + firstI * 2.0 - 2.0) << "NRPN " << p << " value " << (int) a.bytes[2];
        }
    }

    // Later values overwrite earlier ones, which leaves the final value of each parameter. The
    // last step is i = 499, so parameter 0 must end at 499 % 128 = 115 however many values were
    // merged on the way.
    std::map<int, int> last;

    for (const auto& [nrpn, value] : NrpnWire::values (sim.farEnd()))
        last[nrpn] = value;

    for (int p = 0; p < 40; ++p)
        EXPECT_EQ (last[p], (499 + p) % 128) << "NRPN " << p;
}

//==================================================================================================
struct StreamRow
{
    double delayMs;
    int blockSamples;
};

// GoogleTest finds PrintTo by argument-dependent lookup and uses it to describe the row in a
// failure, instead of dumping the bytes of the struct.
void PrintTo (const StreamRow& row, std::ostream* out) { *out << row.delayMs << " ms, " << row.blockSamples << " samples"; }

class FormBesideAStream : public ::testing::TestWithParam<StreamRow> {};

// A negative latency stands for a value that did not arrive. It would pass the upper bound, so the
// lower bound is needed as well.
TEST_P (FormBesideAStream, ReachesTheSynthesizerWithin25Ms)
{
    const auto& row = GetParam();
    const double latency = WireScenarios::formBesideAStream (row.delayMs, row.blockSamples);

    EXPECT_GE (latency, 0.0) << "the value never arrived";
    EXPECT_LT (latency, 25.0);
}

// The delay is cast to int because a test name may not hold a dot, and to_string of the double
// 10.0 would give 10.000000.
INSTANTIATE_TEST_SUITE_P (Streams, FormBesideAStream, ::testing::Values (
    StreamRow { 0.0, 64 }, StreamRow { 0.0, 512 }, StreamRow { 10.0, 64 }, StreamRow { 10.0, 512 }),
    [] (const auto& test) { return "Delay" + std::to_string ((int) test.param.delayMs) + "Block" + std::to_string (test.param.blockSamples); });

//==================================================================================================
struct DroppedNoteRow
{
    const char* what;
    bool sysExAhead;
    // 0 means that no late wake-up is set up for the row.
    double lateWakeUpMs;
};

void PrintTo (const DroppedNoteRow& row, std::ostream* out) { *out << row.what; }

class DroppedNoteOn : public ::testing::TestWithParam<DroppedNoteRow> {};

// The same key is played twice. The first note on is left out and the host sends no note off for
// it, so the wire must forget it completely. If it stayed counted, the note off at 1600 ms could
// be taken for the first note's and the second note would sound on.
TEST_P (DroppedNoteOn, LeavesNoCountThatLaterEatsAnotherNotesNoteOff)
{
    const auto& row = GetParam();
    WireSimulation sim;
    bool lateOnce = row.lateWakeUpMs > 0.0;

    // Answers with the lateness once and clears the flag, so only the first wake-up asked about is
    // late and the later ones are on time.
    if (lateOnce)
        sim.lateness = [&] { const double late = lateOnce ? row.lateWakeUpMs : 0.0; lateOnce = false; return late; };

    // At 3,125 bytes a second 400 bytes hold the cable for 128 ms, while the note on below is due
    // after half a millisecond.
    if (row.sysExAhead)
        sim.command (MidiRecord::Kind::command, 1, dump (400));

    sim.send ({ 0x90, 60, 100 }, sim.nowMs + 0.5);
    sim.runUntil (1300.0);

    // The host stops: its notes end with controller 123, not with their note offs.
    sim.send ({ 0xB0, 123, 0 }, sim.nowMs);
    sim.runUntil (1500.0);
    sim.send ({ 0x90, 60, 90 }, 1500.0);
    sim.send ({ 0x80, 60, 0 }, 1600.0);
    sim.runUntilWritten();

    // Confirms that the row really caused the drop; without it the checks below would pass without
    // testing anything.
    EXPECT_EQ (sim.figures().noteOnsLeftOut, 1) << "the first note on was to leave too late";
    EXPECT_EQ (countOf (sim.arrivals(), { 0x90, 60, 90 }), 1);
    EXPECT_EQ (hangingNotes (sim.arrivals()), 0) << "the second note's note off was eaten";
}

INSTANTIATE_TEST_SUITE_P (Causes, DroppedNoteOn, ::testing::Values (
    DroppedNoteRow { "a 400-byte SysEx ahead", true, 0.0 },
    DroppedNoteRow { "a wake-up 150 ms late", false, 150.0 }),
    [] (const auto& test) { return test.param.sysExAhead ? std::string ("SysExAhead") : std::string ("LateWakeUp"); });

class ClosingWire : public ::testing::TestWithParam<double> {};

TEST_P (ClosingWire, WritesEveryOwedNoteOffBeforeItStops)
{
    const double delay = GetParam();
    WireSimulation sim;

    // Notes with their note offs held back by the delay, one whose note off never came, and a
    // note on not yet due, which never leaves.
    for (int n = 0; n < 4; ++n)
    {
        sim.send ({ 0x90, (juce::uint8) (60 + n), 100 }, sim.nowMs);
        sim.send ({ 0x80, (juce::uint8) (60 + n), 0 }, sim.nowMs + delay);
    }

    sim.send ({ 0x91, 40, 100 }, sim.nowMs);
    sim.send ({ 0x92, 50, 100 }, sim.nowMs + delay);
    sim.runUntil (sim.nowMs + 20.0);
    const double closedAt = sim.nowMs;
    sim.close();

    EXPECT_EQ (hangingNotes (sim.arrivals()), 0);
    EXPECT_EQ (countOf (sim.arrivals(), { 0x92, 50, 100 }), 0);
    EXPECT_LT (sim.arrivals().back().arrivedMs - closedAt, 10.0) << "it did not wait for the delay";
}

INSTANTIATE_TEST_SUITE_P (Delays, ClosingWire, ::testing::Values (150.0, 200.0, 1000.0),
                          [] (const auto& test) { return std::to_string ((int) test.param) + "ms"; });

//==================================================================================================
/** (the device's write returns when the message has gone, the dumps are passed through from the host) */
class ClockBehindADump : public ::testing::TestWithParam<std::tuple<bool, bool>> {};

// Combine runs all four pairings of the two flags. The count of whole dumps stands beside the
// lateness bound so that the clock cannot be kept on time by cutting a dump short.
TEST_P (ClockBehindADump, TicksAreAtMost15MsLate)
{
    const auto [waits, passedThrough] = GetParam();
    int dumpsWhole = 0;
    const double worst = WireScenarios::tickLatenessBehindDumps (waits, true, &dumpsWhole, passedThrough);
    EXPECT_LT (worst, 15.0);
    EXPECT_EQ (dumpsWhole, 6) << "a dump arrived cut";
}

INSTANTIATE_TEST_SUITE_P (Devices, ClockBehindADump, ::testing::Combine (::testing::Bool(), ::testing::Bool()),
                          [] (const auto& test)
                          {
                              return std::string (std::get<0> (test.param) ? "WriteReturnsWhenGone" : "WriteReturnsAtOnce")
                                   + (std::get<1> (test.param) ? "PassedThrough" : "");
                          });

// The 297 bytes take about 95 ms, and here the write itself lasts that long. If the wire then also
// waited out the time it reckons for the dump, the controller would leave some 95 ms after the
// dump arrived instead of within 2 ms.
TEST (ClockBehindADumpTest, ADeviceThatTakesNoPiecesGetsTheDumpWholeAndItsTimeCountedOnce)
{
    OutputWire::Settings whole;
    whole.sysExInPieces = false;
    WireSimulation sim (SimulatedMidiPort::cable(), whole);
    sim.writesReturnWhenGone = true;
    sim.command (MidiRecord::Kind::soundReplaced, 1, dump (297));
    sim.sendNow ({ 0xB0, 7, 100 });
    sim.runUntilWritten();

    const auto arrivals = sim.arrivals();
    ASSERT_EQ (arrivals.size(), 2u);
    EXPECT_EQ (arrivals[0].bytes.size(), 297u);
    // Written as soon as the driver gave the dump back, not a second dump's time later.
    EXPECT_LT (arrivals[1].writtenMs - arrivals[0].arrivedMs, 2.0);
}

//==================================================================================================
TEST (OutputWireBurstWork, ALateBurstIsLeftOutInWorkLinearInItsSize)
{
    const auto burst = WireScenarios::lateBurst (10000);

    EXPECT_EQ (burst.noteOnsLeftOut, 5000);
    EXPECT_EQ (burst.hangingNotes, 0);
    // The bound allows 100 looks per event, one million in all. Walking a queue of 10,000 once for
    // each of the 5,000 notes left out would come to 50 million.
    EXPECT_LT (burst.longestPassLooks, 100u * 10000u) << "a pass looked at the queue once per note left out";
}

//==================================================================================================
TEST (OutputWireEpochTest, AValueOfferedAfterASelectionGoesAfterItEvenBeforeTheSelectionIsInTheRing)
{
    WireSimulation sim;
    // This value goes out before any selection is announced, and it is the single value the check
    // further down expects to find.
    sim.offer (1, 3, 98, sim.nowMs);
    sim.runUntilWritten();

    // The selection's epoch is published, then a value is offered, then the selection is pushed.
    sim.announceCommand();
    sim.offer (1, 3, 99, sim.nowMs);
    // A whole form is four controllers, 12 bytes or 3.84 ms of cable. After 20 ms a value that is
    // still missing is being held for the announced selection, not for want of room.
    sim.runUntil (sim.nowMs + 20.0);
    EXPECT_EQ (NrpnWire::values (sim.farEnd()).size(), 1u) << "the value went before its selection";

    sim.command (MidiRecord::Kind::soundReplaced, 1, { 0xB0, 32, 1, 0xC0, 5 });
    sim.runUntilWritten();

    const auto farEnd = sim.farEnd();
    const auto selection = std::find (farEnd.begin(), farEnd.end(), Bytes { 0xC0, 5 });
    ASSERT_NE (selection, farEnd.end());
    // Only what follows the program change is decoded, so the result shows both that the held
    // value was kept and that it came after the selection.
    EXPECT_EQ (NrpnWire::values (NrpnWire::Messages (selection, farEnd.end())),
               (std::vector<std::pair<int, int>> { { 3, 99 } }));
}
