/*
 * Checks the texts ParDes gives for parameter values, notes, parameters and categories. Tables of
 * rows feed parameterised tests, one test per row, and the stream operators make a failing row
 * readable. Plain loops then cover whole ranges, where a few chosen rows could miss a shifted
 * boundary. Most texts are compared as std::string, so blanks at the end count as well.
 */
#include "core/model/ParDes.h"
#include "tests/support/core/plugin/ExpectedParameterTexts.h"

#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace
{
//==============================================================================
// Value texts of single values: the rules that compute their text and the boundaries of each.

struct ValueTextRow
{
    // Selects the rule or list that turns the value into text; the same value reads differently
    // under another code.
    int displayCode;
    int value;
    // Must match to the last blank.
    const char* expected;
};

// GoogleTest finds this operator through the row's namespace and prints the row with it when a
// test fails. The quotes make blanks at the end visible, as in "Low Note ".
std::ostream& operator<< (std::ostream& out, const ValueTextRow& row)
{
    return out << "code " << row.displayCode << " value " << row.value << " -> \"" << row.expected << "\"";
}

// Carries no state; it only ties the test body below to the row type.
class ParDesValueText : public ::testing::TestWithParam<ValueTextRow> {};

TEST_P (ParDesValueText, GivesExactText)
{
    const auto& row = GetParam();
    // Both sides are std::string so that characters are compared, not pointers.
    EXPECT_EQ (ParDes::valueText (row.displayCode, row.value).toStdString(), std::string (row.expected));
}

// Rows sit on both sides of each boundary. Code 37 is plain at 150, names divisions from 151 to
// 166 and is plain again at 167. Code 555 subtracts 127, so 126 gives -1, and code 888 subtracts
// 50. Codes 400, 4008 and 4010 agree up to 47; at 48 the first is already empty while the other
// two each have one entry of their own.
const ValueTextRow valueTextRows[] = {
    // plain numbers: the codes that say so and codes without a rule
    { 0, 0, "0" },               { 0, 255, "255" },         { 0, -5, "-5" },
    { 222, 255, "255" },         { 567, 255, "255" },       { 567, 0, "0" },
    { 7755, 255, "255" },        { 1, 3, "3" },             { -1, 7, "7" },
    // oscillator shape: named shapes, then two-digit pulse widths counted from 4
    { 2, 0, "OFF" },             { 2, 1, "SAW" },           { 2, 2, "TRI" },
    { 2, 3, "SAW/TRI" },         { 2, 4, "PW 00" },         { 2, 13, "PW 09" },
    { 2, 14, "PW 10" },          { 2, 103, "PW 99" },       { 2, 104, "PW 100" },
    // LFO frequency: plain below and above the synced divisions
    { 37, 0, "0" },              { 37, 150, "150" },        { 37, 151, "32 st" },
    { 37, 158, "1.5 st" },       { 37, 159, "1 st" },       { 37, 160, "2/3 st" },
    { 37, 166, "1/16 st" },      { 37, 167, "167" },
    // pitch-bend range: the word and three blanks
    { 93, 0, "Range   0" },      { 93, 12, "Range   12" },
    // switches: every value but 0 is on
    { 333, 0, "OFF" },           { 333, 1, "ON" },          { 333, 2, "ON" },          { 333, -1, "ON" },
    // tempo
    { 444, 30, "30 bpm" },       { 444, 120, "120 bpm" },   { 444, 250, "250 bpm" },
    // centred amounts
    { 555, 0, "-127" },          { 555, 126, "-1" },        { 555, 127, "0" },         { 555, 254, "127" },
    { 888, 0, "-50" },           { 888, 50, "0" },          { 888, 100, "50" },
    // note names under both codes
    { 778, 0, "C0" },            { 778, 11, "B0" },         { 778, 12, "C1" },
    { 778, 61, "C#5" },          { 778, 120, "C10" },       { 778, 127, "G10" },
    { 111, 0, "C0" },            { 111, 11, "B0" },         { 111, 12, "C1" },
    { 111, 61, "C#5" },          { 111, 120, "C10" },       { 111, 127, "G10" },
    // the lists' edges, with the exact blanks and the out-of-list text
    { 96, 0, "Low Note " },      { 96, 2, "High Note " },   { 96, 6, "*/*" },
    { 94, 5, "Audio In" },       { 94, 6, "*/*" },          { 113, 2, "*/*" },
    { 11, -1, "*/*" },           { 65, 21, "*/*" },         { 65, 22, "*/*" },
    // destinations: beyond the list is empty, not "*/*"
    { 400, 47, "Feedback Gain" }, { 400, 48, "" },          { 400, -1, "" },
    { 4008, 47, "Feedback Gain" }, { 4008, 48, "Sequencer 1 Slew" }, { 4008, 49, "" },
    { 4010, 47, "Feedback Gain" }, { 4010, 48, "Sequencer 2 Slew" }, { 4010, 49, "" },
    { 4008, -1, "" },
};

// Supplies the rows; without it the test body above would have nothing to run on. A row added to
// the table is picked up without further changes.
INSTANTIATE_TEST_SUITE_P (ParDes, ParDesValueText, ::testing::ValuesIn (valueTextRows));

//==============================================================================
// Whole lists: every entry in order, and what the first value past the end gives.

struct ValueListRow
{
    int displayCode;
    // The position in the list is the value, so an entry put in the middle shifts the expected
    // value of all that follow.
    std::vector<const char*> texts;
    const char* beyondList;
};

// Prints the number of entries instead of the texts, which keeps failure messages short for the
// long destination lists.
std::ostream& operator<< (std::ostream& out, const ValueListRow& row)
{
    return out << "code " << row.displayCode << " (" << row.texts.size() << " entries)";
}

// Has to stay above valueListRows: objects at namespace scope are initialised in the order they
// are defined in, and the rows copy this list.
const std::vector<const char*>& modulationDestinations = ExpectedParameterTexts::modulationDestinations();

// Takes the list by value, so the entry is added to a copy and the shared destination list stays
// as it is. The new entry gets the next free value: after 48 destinations it is 48.
std::vector<const char*> withEntry (std::vector<const char*> texts, const char* entry)
{
    texts.push_back (entry);
    return texts;
}

// Both tests below run on each row, one inside the list and one outside it.
class ParDesValueList : public ::testing::TestWithParam<ValueListRow> {};

TEST_P (ParDesValueList, ListsEveryEntryInOrder)
{
    const auto& row = GetParam();

    // Starts at 0 and stops at the list's own size, so a missing text in ParDes shows up at its
    // value.
    for (int value = 0; value < (int) row.texts.size(); ++value)
        EXPECT_EQ (ParDes::valueText (row.displayCode, value).toStdString(), std::string (row.texts[(size_t) value]))
            << "value " << value;
}

TEST_P (ParDesValueList, ValuesOutsideTheListGiveTheOutOfListText)
{
    const auto& row = GetParam();
    const auto size = (int) row.texts.size();

    // Tries the first value past the end, the highest byte and a negative number. For code 11 with
    // its four entries these are 4, 255 and -1.
    EXPECT_EQ (ParDes::valueText (row.displayCode, size).toStdString(), std::string (row.beyondList));
    EXPECT_EQ (ParDes::valueText (row.displayCode, 255).toStdString(), std::string (row.beyondList));
    EXPECT_EQ (ParDes::valueText (row.displayCode, -1).toStdString(), std::string (row.beyondList));
}

// Lists are complete and in value order. Code 65, for instance, has 21 entries, so "Noise" is
// value 20 and 21 is already outside. The blanks after "Low Note" and "High Note" belong to the
// expected text.
const ValueListRow valueListRows[] = {
    { 11, { "Fixed Rate", "Fixed Rate Auto", "Fixed Time", "Fixed Time Auto" }, "*/*" },
    { 38, { "Triangle", "Reverse Sawtooth", "Sawtooth", "Pulse (square)", "Random" }, "*/*" },
    { 65, { "OFF", "Sequence Track 1", "Sequence Track 2", "Sequence Track 3", "Sequence Track 4", "LFO 1",
            "LFO 2", "LFO 3", "LFO 4", "Filter Envelope", "Amp Envelope", "Envelope 3", "Pitch Bend",
            "Mod Wheel", "Pressure", "MIDI Breath", "MIDI Foot", "MIDI Expression", "Velocity",
            "Note Number", "Noise" }, "*/*" },
    { 92, { "Half Note", "Quarter Note", "8th Note", "8th N 1/2S", "8th N FS", "8th N T", "16th N",
            "16th N 1/2S", "16th N S", "16th N T", "32nd N", "32nd N T", "64th N T" }, "*/*" },
    { 94, { "Normal", "No Reset", "No Gate", "No G/R", "Key Step", "Audio In" }, "*/*" },
    { 95, { "1 voice", "All voice", "All detune 1", "All detune 2", "All detune 3" }, "*/*" },
    { 96, { "Low Note ", "Low Note RT", "High Note ", "High Note RT", "Last Note Hit", "Last Note Hit RT" }, "*/*" },
    { 97, { "Up", "Down", "Up/Down", "Assign", "Random", "2 Oct Up", "2 Oct Down", "2 Oct Up/Down",
            "2 Oct Assign", "2 Oct Random", "3 Oct Up", "3 Oct Down", "3 Oct Up/Down", "3 Oct Assign",
            "3 Oct Random" }, "*/*" },
    { 113, { "NORMAL", "TOGGLE" }, "*/*" },
    { 400, modulationDestinations, "" },
    { 4008, withEntry (modulationDestinations, "Sequencer 1 Slew"), "" },
    { 4010, withEntry (modulationDestinations, "Sequencer 2 Slew"), "" },
};

// Each row is used twice, once by each of the two list tests.
INSTANTIATE_TEST_SUITE_P (ParDes, ParDesValueList, ::testing::ValuesIn (valueListRows));

//==============================================================================
// Rules over their whole byte range, where a single row could hide an off-by-one.

TEST (ParDesValueRules, PulseWidthsCountFromFourOverTheWholeRange)
{
    // Starts at 4 because 0 to 3 are named shapes. There is no upper limit within a byte: 255
    // still gives "PW 251".
    for (int value = 4; value <= 255; ++value)
    {
        const auto width = value - 4;
        // Only widths below 10 get a leading zero: value 13 gives "PW 09", 14 gives "PW 10", and
        // 104 grows to three digits.
        const auto expected = (width < 10 ? "PW 0" : "PW ") + std::to_string (width);
        EXPECT_EQ (ParDes::valueText (2, value).toStdString(), expected) << "value " << value;
    }
}

// Shows only that both codes agree with noteName; whether noteName itself is right is settled by
// noteNameRows further down.
TEST (ParDesValueRules, BothNoteCodesFollowTheNoteNameForEveryByte)
{
    for (int value = 0; value <= 255; ++value)
    {
        EXPECT_EQ (ParDes::valueText (111, value), ParDes::noteName (value)) << "value " << value;
        EXPECT_EQ (ParDes::valueText (778, value), ParDes::noteName (value)) << "value " << value;
    }
}

TEST (ParDesValueRules, PlainNumberCodesAndUnknownCodesGiveTheNumberForEveryByte)
{
    // Codes 3, 112, 401 and 4009 are direct neighbours of codes that have a rule or a list, so a
    // match that reaches too far would be caught here.
    for (int code : { 0, 222, 567, 7755, 3, 112, 401, 4009 })
        for (int value = 0; value <= 255; ++value)
            EXPECT_EQ (ParDes::valueText (code, value), juce::String (value)) << "code " << code << " value " << value;
}

// Checks both directions at once: a plain number inside 151 to 166 fails, and so does a division
// outside it.
TEST (ParDesValueRules, LfoFrequencyIsPlainOnlyOutsideTheSyncedDivisions)
{
    for (int value = 0; value <= 255; ++value)
    {
        // Both ends belong to the synced range, which makes 16 divisions.
        const bool synced = value >= 151 && value <= 166;
        EXPECT_EQ (ParDes::valueText (37, value) == juce::String (value), ! synced) << "value " << value;
    }
}

//==============================================================================
struct NoteNameRow
{
    // An int, not a byte, because the table also holds negative notes.
    int value;
    const char* expected;
};

// Gives failing notes a readable form, such as 61 -> C#5.
std::ostream& operator<< (std::ostream& out, const NoteNameRow& row)
{
    return out << row.value << " -> " << row.expected;
}

class ParDesNoteName : public ::testing::TestWithParam<NoteNameRow> {};

TEST_P (ParDesNoteName, GivesLetterAndOctave)
{
    // The letter and the octave are checked together, so a wrong split at a multiple of 12 cannot
    // pass.
    EXPECT_EQ (ParDes::noteName (GetParam().value).toStdString(), std::string (GetParam().expected));
}

// The octave is the note divided by 12 and the letter is the remainder: 255 = 21 * 12 + 3 gives
// D#21. Negative notes round down, so -1 is the last letter of octave -1 and -13 the last of
// octave -2. The plain C++ remainder of -1 is -1, which would point in front of the letters.
const NoteNameRow noteNameRows[] = {
    { 0, "C0" },   { 1, "C#0" },  { 2, "D0" },   { 3, "D#0" },  { 4, "E0" },   { 5, "F0" },
    { 6, "F#0" },  { 7, "G0" },   { 8, "G#0" },  { 9, "A0" },   { 10, "A#0" }, { 11, "B0" },
    { 12, "C1" },  { 60, "C5" },  { 61, "C#5" }, { 119, "B9" }, { 120, "C10" }, { 127, "G10" },
    { 255, "D#21" },
    // never a byte, but must stay inside the letters
    { -1, "B-1" }, { -12, "C-1" }, { -13, "B-2" },
};

INSTANTIATE_TEST_SUITE_P (ParDes, ParDesNoteName, ::testing::ValuesIn (noteNameRows));

//==============================================================================
struct NameRow
{
    // The parameter's index; it may lie outside the named ranges, where the name is empty.
    int index;
    const char* expected;
};

// The quotes keep an empty name visible in the failure message.
std::ostream& operator<< (std::ostream& out, const NameRow& row)
{
    return out << row.index << " -> \"" << row.expected << "\"";
}

class ParDesParameterName : public ::testing::TestWithParam<NameRow> {};

TEST_P (ParDesParameterName, GivesExactName)
{
    EXPECT_EQ (ParDes::parameterName (GetParam().index).toStdString(), std::string (GetParam().expected));
}

const NameRow parameterNameRows[] = {
    { 0, "OSC1 FREQ" },        { 12, "Sync Osc 2->1" },   { 24, "Flter Poles" },
    { 60, "LFO 4 Mod Dst" },   { 62, "Env 3 Mod Dst" },   { 97, "PushIt Sw Velocity" },
    { 98, "PushIt Sw Mode" },  { 99, "" },                { 100, "" },
    { 101, "BPM Tempo" },      { 110, "Seq 4 Dest" },     { 111, "" },
    { 117, "" },               { 119, "" },               { 120, "Seq 1 Step 1" },
    { 135, "Seq 1 Step 16" },  { 136, "Seq 2 Step 1" },   { 151, "Seq 2 Step 16" },
    { 152, "Seq 3 Step 1" },   { 167, "Seq 3 Step 16" },  { 168, "Seq 4 Step 1" },
    { 183, "Seq 4 Step 16" },  { 184, "" },               { 185, "" },
    { 255, "" },               { -1, "" },
};

INSTANTIATE_TEST_SUITE_P (ParDes, ParDesParameterName, ::testing::ValuesIn (parameterNameRows));

TEST (ParDesParameterNames, FixedNamesInOrder)
{
    // The position is the index. The two empty texts stand for 99 and 100 and must stay, or "BPM
    // Tempo" would no longer be at 101.
    const char* const expected[] = {
        "OSC1 FREQ", "OSC1 Fine Tune", "OSC1 Shape", "OSC1 Glide", "OSC1 Kbd On/Off", "Sub OSC 1",
        "OSC2 FREQ", "OSC2 Fine Tune", "OSC2 Shape", "OSC2 Glide", "OSC2 Kbd On/Off", "Sub OSC 2",
        "Sync Osc 2->1", "Glide Mode", "OSC Slop", "P-Bend Range", "OSC 1->2 Mix", "Noise Level",
        "FeedBk Vol", "FeedBk Gain", "Flt Freq", "Resonance", "Flt Kbd Amt", "Flt Audio Mod",
        "Flter Poles", "Flt Env Amount", "Flt Vel Amount", "Flt Env Delay", "Flt Env Attack",
        "Flt Env Decay", "Flt Env Sustain", "Flt Env Release", "VCA Level", "VCA Env Amount",
        "VCA Vel Amount", "VCA Env Delay", "VCA Env Attack", "VCA Env Decay", "VCA Env Sustain",
        "VCA Env Release", "Pan Spread", "Program Volume", "LFO 1 Freq", "LFO 1 Shape", "LFO 1 Amount",
        "LFO 1 Mod Dest", "LFO 1 Key Sync", "LFO 2 Freq", "LFO 2 Shape", "LFO 2 Amount", "LFO 2 Mod Dest",
        "LFO 2 Key Sync", "LFO 3 Freq", "LFO 3 Shape", "LFO 3 Amount", "LFO 3 Mod Dest", "LFO 3 Key Sync",
        "LFO 4 Freq", "LFO 4 Shape", "LFO 4 Amount", "LFO 4 Mod Dst", "LFO 4 Key Sync", "Env 3 Mod Dst",
        "Env 3 Amount", "Env 3 Vel Amount", "Env 3 Delay", "Env 3 Attack", "Env 3 Decay", "Env 3 Sustain",
        "Env 3 Release", "Repeat Mode", "Mod 1 Source", "Mod 1 Amount", "Mod 1 Dest", "Mod 2 Source",
        "Mod 2 Amount", "Mod 2 Dest", "Mod 3 Source", "Mod 3 Amount", "Mod 3 Dest", "Mod 4 Source",
        "Mod 4 Amount", "Mod 4 Dest", "Mod Wheel Amt", "Mod Wheel Dest", "Pressure Amt", "Pressure Dest",
        "Breath Amnt", "Breath Dest", "Velocity Amnt", "Velocity Dest", "Foot Cntr Amt", "Foot Cntr Dest",
        "Unison Mode", "Unison Assign", "Unison ON/OFF", "PushIt Sw Note", "PushIt Sw Velocity",
        "PushIt Sw Mode", "", "", "BPM Tempo", "Clock Divide", "Arp Mode", "Arp On/Off", "Seq Trigger",
        "Seq On/Off", "Seq 1 Dest", "Seq 2 Dest", "Seq 3 Dest", "Seq 4 Dest"
    };

    // Stops the test if an entry was lost or added, before the loop can read past the array or
    // leave its end unchecked.
    ASSERT_EQ (std::size (expected), 111u);

    for (int index = 0; index < 111; ++index)
        EXPECT_EQ (ParDes::parameterName (index).toStdString(), std::string (expected[index])) << "index " << index;
}

TEST (ParDesParameterNames, EverySequencerStepIsNamedByTrackAndStep)
{
    for (int track = 1; track <= 4; ++track)
        for (int step = 1; step <= 16; ++step)
        {
            // Each track takes 16 indexes from 120 on: track 3, step 1 is 120 + 32 + 0 = 152, and
            // track 4, step 16 is 120 + 48 + 15 = 183.
            const auto index = 120 + 16 * (track - 1) + (step - 1);
            const auto expected = "Seq " + std::to_string (track) + " Step " + std::to_string (step);
            EXPECT_EQ (ParDes::parameterName (index).toStdString(), expected) << "index " << index;
        }
}

//==============================================================================
TEST (ParDesCategoryNames, AllTwentySixInOrder)
{
    // An assertion, because the loop below relies on this count; a new category also needs its
    // text in the shared expected list.
    ASSERT_EQ (ParDes::numCategories, 26);
    const auto& expected = ExpectedParameterTexts::categories();

    for (int index = 0; index < 26; ++index)
        EXPECT_EQ (ParDes::categoryName (index).toStdString(), std::string (expected[(size_t) index])) << "index " << index;
}

TEST (ParDesCategoryNames, IndexesOutsideTheTableAreEmpty)
{
    // 26 is the first index past the table; -1 checks the lower side.
    for (int index : { 26, 27, 127, 255, -1 })
        EXPECT_TRUE (ParDes::categoryName (index).isEmpty()) << "index " << index;
}
} // namespace
