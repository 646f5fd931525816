// The wire's decisions in simulated time (WireSimulation): a port with a 4 KB buffer that a
// cable drains at 3,125 bytes a second, or 1 % slower, and drops what does not fit; clock,
// sixteenth notes and automation as a host plays them; bursts and floods beyond the cable.
// Minutes of cable take a fraction of a second here.

#include <gtest/gtest.h>

#include "tests/support/core/ports/WireSimulation.h"
#include "tests/support/synth/AutomatedMusic.h"
#include "tests/support/synth/NrpnWire.h"

#include <algorithm>

namespace
{
using Bytes = std::vector<juce::uint8>;

// Note offs are compared with the note ons that arrived, not with those sent, so a note left out
// together with its note off passes. A test that needs all notes through must compare
// noteOnsArrived with noteOnsSent itself.
void expectNothingLost (const AutomatedMusic::Figures& f)
{
    EXPECT_EQ (f.ticksArrived, f.ticksSent) << "clock ticks lost";
    EXPECT_EQ (f.notesHanging, 0) << "notes left sounding";
    EXPECT_EQ (f.noteOffsArrived, f.noteOnsArrived) << "a note on without its note off, or the other way round";
    EXPECT_EQ (f.valuesMisapplied, 0) << "a value landed on another parameter";
    EXPECT_EQ (f.lastValuesWrong, 0) << "a parameter did not end at its last value";
}

/** Where the far end's first message equal to `bytes` is, -1 when none arrived. */
int arrivalOf (const NrpnWire::Messages& farEnd, const Bytes& bytes)
{
    for (size_t i = 0; i < farEnd.size(); ++i)
        if (farEnd[i] == bytes)
            return (int) i;

    return -1;
}
}

//==================================================================================================
struct MusicRow
{
    const char* what;
    int automated;
    double percentSlower;
    // Given to busyMachine and added to the jitter allowed for a tick; 0 leaves the simulation's
    // lateness unset.
    double worstLatenessMs;
};

void PrintTo (const MusicRow& row, std::ostream* out) { *out << row.what; }

class OutputWireMusic : public ::testing::TestWithParam<MusicRow> {};

TEST_P (OutputWireMusic, ClockNotesAndAutomationLoseNothingAndEndAtTheLastValues)
{
    const auto& row = GetParam();
    WireSimulation sim (SimulatedMidiPort::cable (row.percentSlower));

    if (row.worstLatenessMs > 0.0)
        sim.lateness = WireSimulation::busyMachine (row.worstLatenessMs);

    AutomatedMusic music (row.automated);
    const auto f = sim.play (music, 20.0);

    expectNothingLost (f);
    EXPECT_EQ (sim.port->droppedMessages(), 0);
    // 8 ms is 25 bytes at the nominal rate, while the port's 4 KB buffer could hold about 1.3
    // seconds. The queue must therefore build up in the wire, where it can still be reordered and
    // merged, and not in the port.
    EXPECT_LT (sim.port->longestBacklogMs(), 8.0) << "the port's buffer held a queue";
    EXPECT_EQ (f.noteOnsArrived, f.noteOnsSent) << "the cable had room for every note";

    // Known ahead, a tick never waits behind a form; a late wake-up makes it late by itself.
    EXPECT_LT (AutomatedMusic::Figures::percentile (f.tickJitterMs(), 0.99), 4.0 + row.worstLatenessMs);
}

// The tests are named by row index because the descriptions contain spaces, commas and percent
// signs, which GoogleTest does not accept in names.
INSTANTIATE_TEST_SUITE_P (Automation, OutputWireMusic, ::testing::Values (
    MusicRow { "no automation", 0, 0.0, 0.0 },
    MusicRow { "two parameters", 2, 0.0, 0.0 },
    MusicRow { "eight parameters", 8, 0.0, 0.0 },
    MusicRow { "every parameter", 185, 0.0, 0.0 },
    MusicRow { "eight parameters, cable 1 % slow", 8, 1.0, 0.0 },
    MusicRow { "every parameter, cable 1 % slow", 185, 1.0, 0.0 },
    MusicRow { "eight parameters, busy machine", 8, 0.0, 6.0 },
    MusicRow { "every parameter, busy machine, cable 1 % slow", 185, 1.0, 6.0 }),
    [] (const auto& test) { return "Row" + std::to_string (test.index); });

// A small error in pace only shows over a long run: on a full cable, reckoning with the nominal
// rate would fall 1 % of 600 seconds behind, which is 6 seconds.
TEST (OutputWireTest, TenMinutesOnACableOnePerCentSlowNeverFallBehind)
{
    WireSimulation sim (SimulatedMidiPort::cable (1.0));
    AutomatedMusic music (8);
    const auto f = sim.play (music, 600.0);

    expectNothingLost (f);
    EXPECT_EQ (sim.port->droppedMessages(), 0);
    EXPECT_LT (sim.port->longestBacklogMs(), 8.0);

    // The lag of the last minute is the lag of the first.
    const auto& latency = f.tickLatencyMs;
    // More than 6000 ticks guarantees that the two slices of 2880 exist and do not overlap. 2880
    // ticks are one minute at 48 a second.
    ASSERT_GT (latency.size(), 6000u);
    const std::vector<double> first (latency.begin(), latency.begin() + 2880);
    const std::vector<double> last (latency.end() - 2880, latency.end());
    // Percentile 1.0 is the worst tick, so the slowest tick of the last minute may be at most 2 ms
    // later than the slowest of the first.
    EXPECT_LT (AutomatedMusic::Figures::percentile (last, 1.0), AutomatedMusic::Figures::percentile (first, 1.0) + 2.0);
}

//==================================================================================================
struct BurstRow
{
    // Counts note ons and note offs together, so half of it is the number of notes.
    int events;
    bool chord;   // every note on first, then every note off; else each note on followed by its off
};

void PrintTo (const BurstRow& row, std::ostream* out) { *out << row.events << (row.chord ? " as a chord" : " in pairs"); }

class OutputWireBurst : public ::testing::TestWithParam<BurstRow> {};

// A burst is laid over running music and the two are judged separately: the music by its own
// figures, the burst by counting its note ons and note offs at the far end. The wire may leave
// notes of the burst out, but a note on that went out must be followed by its note off.
TEST_P (OutputWireBurst, EveryNoteOffWhoseNoteOnWentOutGoesOut)
{
    const auto& row = GetParam();
    WireSimulation sim;
    AutomatedMusic music (8);
    const AutomatedMusic::Output output {
        [&] (const Bytes& bytes, double dueMs) { sim.send (bytes, dueMs); },
        [&] (int nrpn, int value, double dueMs) { sim.offer (1, nrpn, value, dueMs); }
    };

    // Clock and automation run on; the burst comes in block 100, on channel 2.
    for (long b = 0; b < 1500; ++b)
    {
        const double blockStart = 1000.0 + (double) b * AutomatedMusic::blockMs;
        // Simulated time is brought up to the start of the block before its events are handed
        // over, as a host would do it.
        sim.runUntil (blockStart);
        music.playBlock (b, blockStart, output);

        // After block 100 the music runs for another 1,399 blocks, so the figures also cover how
        // the wire recovers from the burst.
        if (b != 100)
            continue;

        // Channels 2 to 16; a chord's keys are all different.
        const int notes = row.events / 2;

        for (int i = 0; i < row.events; ++i)
        {
            const bool on = row.chord ? i < notes : i % 2 == 0;
            // There are 15 * 128 = 1920 keys on channels 2 to 16. The largest chord has 1500 notes
            // and repeats none. In pairs, 10,000 events are 5000 notes, so keys come round again:
            // event 3840 is note 1920, which is key 0 once more. In a chord of 3000 events, event
            // 1500 is the note off of note 0.
            const int n = row.chord ? i % notes : (i / 2) % (15 * 128);
            // Runs from 1 to 15 and so leaves status nibble 0, the music's channel, alone. The
            // count below relies on that to tell the two apart.
            const auto channel = (juce::uint8) (1 + n / 128);
            sim.send ({ (juce::uint8) ((on ? 0x90 : 0x80) + channel), (juce::uint8) (n % 128), (juce::uint8) (on ? 100 : 0) },
                      blockStart + i * AutomatedMusic::blockMs / row.events);
        }
    }

    sim.runUntilWritten();
    const auto f = music.judge (sim.arrivals());
    expectNothingLost (f);
    EXPECT_EQ (sim.port->droppedMessages(), 0);

    // Every note on of the burst that arrived is ended, and no note off arrived without one.
    std::vector<int> sounding (16 * 128, 0);
    int ons = 0, offs = 0;

    for (const auto& a : sim.arrivals())
    {
        // Keeps the note messages of the burst. The mask 0xE0 turns both 0x80 and 0x90 into 0x80,
        // while 0xA0 and 0xB0 become 0xA0 and are skipped. A low nibble of 0 is the music's
        // channel.
        if (a.bytes.size() != 3 || (a.bytes[0] & 0x0F) == 0 || (a.bytes[0] & 0xE0) != 0x80)
            continue;

        const bool on = (a.bytes[0] & 0xF0) == 0x90;
        const int key = (a.bytes[0] & 0x0F) * 128 + a.bytes[1];
        ons += on ? 1 : 0;
        offs += on ? 0 : 1;
        // A note off ends the key however often it was struck, so the count goes back to 0 rather
        // than down by one. An extra note off would not show here, which is why offs and ons are
        // also compared.
        sounding[(size_t) key] = on ? sounding[(size_t) key] + 1 : 0;
    }

    EXPECT_EQ (std::count (sounding.begin(), sounding.end(), 0), 16 * 128) << "notes left hanging";
    EXPECT_EQ (offs, ons);
    // Without this, a wire that dropped the whole burst would pass all the checks above.
    EXPECT_GT (ons, 0);
    EXPECT_LE (ons, row.events / 2);
}

INSTANTIATE_TEST_SUITE_P (Bursts, OutputWireBurst, ::testing::Values (
    BurstRow { 1200, false }, BurstRow { 3000, false }, BurstRow { 10000, false },
    BurstRow { 1200, true }, BurstRow { 3000, true }),
    [] (const auto& test) { return std::to_string (test.param.events) + (test.param.chord ? "Chord" : "Pairs"); });

TEST (OutputWireTest, NotesAtOneAndAHalfTimesTheCableGiveWayInPairsAndTheClockKeepsTime)
{
    WireSimulation sim;
    // The figure is 98 notes of 6 bytes, note on and note off, on 8 sixteenths a second.
    AutomatedMusic music (8, 0.0, 98);   // 98 notes on each sixteenth: 4,704 bytes a second
    const auto f = sim.play (music, 20.0);

    expectNothingLost (f);
    EXPECT_EQ (sim.port->droppedMessages(), 0);
    EXPECT_GT (sim.figures().noteOnsLeftOut, 0) << "the cable cannot carry them all";
    EXPECT_LT (f.noteOnsArrived, f.noteOnsSent);
    EXPECT_LT (AutomatedMusic::Figures::percentile (f.tickJitterMs(), 0.99), 4.0);
}

//==================================================================================================
TEST (OutputWireTest, AFormWaitsForATickKnownToFallDueWhileItWouldBeOnTheCable)
{
    WireSimulation sim;
    // The tick is handed over first, so the wire knows of it when the form is offered. Four
    // controllers are 12 bytes and take 3.84 ms; started at 1000 ms they would still be on the
    // cable at 1002 ms. The tick must therefore arrive first and the four controllers after it.
    sim.send ({ 0xF8 }, 1002.0);
    sim.offer (1, 20, 100, 1000.0);
    sim.runUntilWritten();

    const auto arrivals = sim.arrivals();
    ASSERT_EQ (arrivals.size(), 5u);
    EXPECT_EQ (arrivals[0].bytes, (Bytes { 0xF8 }));
    EXPECT_LT (arrivals[0].arrivedMs - 1002.0, 1.0);
    EXPECT_EQ (NrpnWire::values (sim.farEnd()), (std::vector<std::pair<int, int>> { { 20, 100 } }));
}

TEST (OutputWireTest, OnlyClockComesBetweenTheControllersOfAForm)
{
    WireSimulation sim;
    sim.offer (1, 44, 4660, 1000.0);   // a whole form: data MSB and LSB
    // A controller of three bytes takes 0.96 ms, so after half a millisecond the first one is on
    // the cable and the form has begun.
    sim.runUntil (1000.5);
    sim.send ({ 0xF8 }, 1000.5);
    sim.send ({ 0xF2, 0, 0 }, 1000.5);
    sim.send ({ 0x90, 60, 100 }, 1000.5);
    sim.runUntilWritten();

    const auto farEnd = sim.farEnd();
    ASSERT_EQ (farEnd.size(), 7u);
    EXPECT_EQ (NrpnWire::firstCutForm (farEnd), -1);
    EXPECT_GT (arrivalOf (farEnd, { 0xF8 }), 0) << "the tick went between the controllers";
    EXPECT_LT (arrivalOf (farEnd, { 0xF8 }), 4);
    // The four controllers and the tick fill places 0 to 4, which leaves place 5 for the song
    // position and place 6 for the note.
    EXPECT_EQ (arrivalOf (farEnd, { 0xF2, 0, 0 }), 5) << "the song position waits for the form";
    EXPECT_EQ (farEnd.back(), (Bytes { 0x90, 60, 100 })) << "a note waits for the form";
}

// The 40 notes are 120 bytes, about 38 ms of cable, so there is a real queue to overtake. Key 59
// is the last of them: the note off on channel 2 must arrive before it, while the one on channel 1
// has to stay behind the pedal and its own note on.
TEST (OutputWireTest, ANoteOffOvertakesOtherNotesButNotItsNoteOnNorItsChannelsControllers)
{
    WireSimulation sim;

    // A backlog of notes on channel 1, then a pedal, a note off on channel 1 and one on channel 2.
    for (int n = 0; n < 40; ++n)
        sim.send ({ 0x90, (juce::uint8) (20 + n), 100 }, 1000.0);

    sim.send ({ 0xB0, 64, 127 }, 1000.1);
    sim.send ({ 0x90, 60, 100 }, 1000.1);
    sim.send ({ 0x80, 60, 0 }, 1000.2);
    sim.send ({ 0x91, 70, 100 }, 1000.0);
    sim.send ({ 0x81, 70, 0 }, 1000.2);
    sim.runUntilWritten();

    const auto farEnd = sim.farEnd();
    const int pedal = arrivalOf (farEnd, { 0xB0, 64, 127 });
    const int on = arrivalOf (farEnd, { 0x90, 60, 100 });
    const int off = arrivalOf (farEnd, { 0x80, 60, 0 });
    const int otherOff = arrivalOf (farEnd, { 0x81, 70, 0 });

    // A message that did not arrive has place -1, so the note off's presence is asserted before
    // its place is compared.
    ASSERT_GE (off, 0);
    EXPECT_LT (pedal, off) << "the pedal came first on its channel";
    EXPECT_LT (on, off);
    EXPECT_LT (arrivalOf (farEnd, { 0x91, 70, 100 }), otherOff);
    EXPECT_LT (otherOff, arrivalOf (farEnd, { 0x90, 59, 100 })) << "the other channel's note off jumped the backlog";
}

//==================================================================================================
struct SelectionRow
{
    const char* what;
    MidiRecord::Kind kind;
    // One record may hold several messages: the program selection rows carry a bank controller and
    // a program change in one go.
    Bytes command;
    // How many forms with a delay are offered before the command. The numbers wrap at 185, so with
    // 200 the first 15 parameters are offered twice.
    int waiting;
};

void PrintTo (const SelectionRow& row, std::ostream* out) { *out << row.what; }

class OutputWireSelection : public ::testing::TestWithParam<SelectionRow> {};

// Forms for channel 1 that wait when the sound is replaced belong to the old sound and must not
// reach the new one. What is offered after the command has to follow it, and forms the new sound
// does not concern must still go.
TEST_P (OutputWireSelection, FormsWaitingFromBeforeAreDroppedAndLaterOnesFollow)
{
    const auto& row = GetParam();
    WireSimulation sim;

    // Forms with a delay of 200 ms wait on channel 1; channel 2 and the clock mode wait as well.
    for (int i = 0; i < row.waiting; ++i)
        sim.offer (1, i % 185, 50 + i % 7, 1200.0);

    sim.offer (2, 7, 33, 1200.0);
    sim.offer (1, 388, 3, 1200.0);
    sim.offer (1, 3, 98, 1000.0);   // sent at once: the synthesizer has NRPN 3 selected
    // Ten milliseconds are enough for the form due at 1000 ms, 3.84 ms of cable, but leave the
    // forms due at 1200 ms waiting when the command comes.
    sim.runUntil (1010.0);
    sim.command (row.kind, 1, row.command);
    sim.offer (1, 3, 99, 1010.0);   // after the selection, at once
    sim.runUntilWritten();

    const auto farEnd = sim.farEnd();
    // A SysEx arrives as one message and is looked for whole. A program selection arrives as two,
    // so its first three bytes, the bank controller, mark the place.
    const int selection = arrivalOf (farEnd, { row.command.begin(), row.command.begin() + (row.command[0] == 0xF0 ? (long) row.command.size() : 3) });
    ASSERT_GE (selection, 0);

    std::vector<NrpnWire::Applied> afterIt;
    const auto all = NrpnWire::appliedValues (NrpnWire::Messages (farEnd.begin() + selection, farEnd.end()));

    // Leaves out channel 2 and NRPN 388, the clock mode, which may rightly come after the
    // selection. What remains are the channel's program parameters.
    for (const auto& applied : all)
        if (applied.channel == 1 && applied.nrpn < 256)
            afterIt.push_back (applied);

    ASSERT_EQ (afterIt.size(), 1u) << "a form from before the selection came after it";
    EXPECT_EQ (afterIt[0].nrpn, 3);
    EXPECT_EQ (afterIt[0].value, 99);

    // Forms that do not concern the new program still go: another channel, the clock mode.
    const auto everything = NrpnWire::appliedValues (farEnd);
    EXPECT_TRUE (std::any_of (everything.begin(), everything.end(), [] (const auto& a) { return a.channel == 2 && a.nrpn == 7 && a.value == 33; }));
    EXPECT_TRUE (std::any_of (everything.begin(), everything.end(), [] (const auto& a) { return a.channel == 1 && a.nrpn == 388 && a.value == 3; }));

    // The form after it is whole although NRPN 3 was the last one sent: the new program may hold
    // anything.
    EXPECT_GE (arrivalOf (NrpnWire::Messages (farEnd.begin() + selection, farEnd.end()), { 0xB0, 98, 3 }), 0);
}

INSTANTIATE_TEST_SUITE_P (Selections, OutputWireSelection, ::testing::Values (
    SelectionRow { "24 waiting, program selection", MidiRecord::Kind::soundReplaced, { 0xB0, 32, 1, 0xC0, 5 }, 24 },
    SelectionRow { "200 waiting, program selection", MidiRecord::Kind::soundReplaced, { 0xB0, 32, 1, 0xC0, 5 }, 200 },
    SelectionRow { "24 waiting, edit-buffer dump", MidiRecord::Kind::soundReplaced, { 0xF0, 0x01, 0x29, 0x03, 0x00, 0xF7 }, 24 },
    SelectionRow { "200 waiting, edit-buffer dump", MidiRecord::Kind::soundReplaced, { 0xF0, 0x01, 0x29, 0x03, 0x00, 0xF7 }, 200 }),
    [] (const auto& test) { return "Row" + std::to_string (test.index); });

// Of the two forms offered before the request, the one already due must go ahead of it and the one
// due at 1200 ms must not hold it up. Unlike a replaced sound, a plain command leaves the delayed
// form in place, and it still arrives at the end.
TEST (OutputWireTest, ARequestGoesAfterTheDueFormsOfferedBeforeItButNotAfterDelayedOnes)
{
    WireSimulation sim;
    sim.offer (1, 117, 4, 1000.0);     // the category, at once
    sim.offer (1, 20, 77, 1200.0);     // automation, 200 ms late
    sim.command (MidiRecord::Kind::command, 1, { 0xF0, 0x01, 0x29, 0x06, 0xF7 });
    sim.runUntilWritten();

    const auto farEnd = sim.farEnd();
    const int request = arrivalOf (farEnd, { 0xF0, 0x01, 0x29, 0x06, 0xF7 });
    ASSERT_GE (request, 0);
    const auto before = NrpnWire::values (NrpnWire::Messages (farEnd.begin(), farEnd.begin() + request));
    EXPECT_EQ (before, (std::vector<std::pair<int, int>> { { 117, 4 } }));
    EXPECT_EQ (NrpnWire::values (farEnd).back(), (std::pair<int, int> { 20, 77 }));
}

TEST (OutputWireTest, AFormDueAtOnceNeverWaitsBehindADelayedOneAndTakesItsSlotsLatestValue)
{
    WireSimulation sim;
    sim.offer (1, 20, 10, 2000.0);    // the host's automation, a second late
    sim.offer (1, 21, 11, 2000.0);
    sim.runUntil (1005.0);
    sim.offer (1, 117, 5, 1005.0);    // the category, at once
    // NRPN 21 already waits with value 11 for 2000 ms. The new offer replaces the value and brings
    // the time forward, so 12 goes out now and 11 does not follow later.
    sim.offer (1, 21, 12, 1005.0);    // the same slot again, at once: the latest value, the earliest due
    sim.runUntil (1100.0);

    auto atOnce = NrpnWire::values (sim.farEnd());
    // Sorted because the order of the two forms due at once does not matter here, only that both
    // arrived and the delayed one did not.
    std::sort (atOnce.begin(), atOnce.end());
    EXPECT_EQ (atOnce, (std::vector<std::pair<int, int>> { { 21, 12 }, { 117, 5 } }));
    sim.runUntilWritten();
    EXPECT_EQ (NrpnWire::values (sim.farEnd()).back(), (std::pair<int, int> { 20, 10 }));
    // The time of writing is checked, not that of arrival, to show that the delayed form was not
    // sent ahead of its time.
    EXPECT_GE (sim.arrivals().back().writtenMs, 2000.0);
}

TEST (OutputWireTest, AWriteThePortRefusesMakesTheNextFormOfItsChannelWholeAndGoesAgain)
{
    WireSimulation sim;
    sim.offer (1, 20, 100, 1000.0);
    sim.runUntilWritten();

    // The port refuses the first controller 38 of the next form once.
    bool refused = false;
    sim.refuses = [&refused] (const juce::uint8* bytes, int size)
    {
        // The size is tested before the second byte is read, because a clock tick has just one.
        // Once refused is set, all later writes go through, so the repeated form can succeed.
        const bool refuse = ! refused && size == 3 && bytes[1] == 38;
        refused = refused || refuse;
        return refuse;
    };

    sim.offer (1, 20, 101, sim.nowMs);
    sim.runUntilWritten();

    EXPECT_TRUE (refused);
    EXPECT_EQ (sim.figures().refusedWrites, 1);
    const auto farEnd = sim.farEnd();
    // Four controllers from the first form and four from the repeated one. The second form would
    // have been a lone controller 38 had it not been refused; after the refusal the wire selects
    // the parameter anew, so message 4 is controller 99 again.
    ASSERT_EQ (farEnd.size(), 8u);
    EXPECT_EQ (Bytes (farEnd[4]), (Bytes { 0xB0, 99, 0 })) << "whole again after the refusal";
    EXPECT_EQ (NrpnWire::values (farEnd).back(), (std::pair<int, int> { 20, 101 }));
}

TEST (OutputWireTest, TheClockModeFormIsAlwaysWholeAndProgramFormsAreTrimmed)
{
    WireSimulation sim;

    // Offered at the same moment, the three values share a slot and go out as a single form with
    // the last one, 4.
    for (const int value : { 3, 4, 4 })
        sim.offer (1, 388, value, sim.nowMs);

    sim.runUntilWritten();

    for (const int value : { 5, 6 })
    {
        sim.offer (1, 388, value, sim.nowMs);
        // Each value is written before the next is offered; otherwise 5 would be replaced by 6 and
        // a form would be missing from the count.
        sim.runUntilWritten();
    }

    sim.offer (1, 20, 10, sim.nowMs);
    sim.runUntilWritten();
    sim.offer (1, 20, 11, sim.nowMs);
    sim.runUntilWritten();

    const auto farEnd = sim.farEnd();
    // One form for the merged 4, one each for 5 and 6, and one for the first value of NRPN 20 make
    // four. The second value of NRPN 20 adds none, since its parameter is still selected.
    EXPECT_EQ (NrpnWire::countControllers (farEnd, 99), 4) << "every clock-mode form whole, then the first of NRPN 20";
    EXPECT_EQ (NrpnWire::values (farEnd), (std::vector<std::pair<int, int>> { { 388, 4 }, { 388, 5 }, { 388, 6 }, { 20, 10 }, { 20, 11 } }));
    EXPECT_EQ (farEnd.back(), (Bytes { 0xB0, 38, 11 })) << "a program form is trimmed";
}
