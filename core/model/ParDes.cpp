/*
 * Turns raw parameter values and indices into the texts shown for them. A display code selects how
 * a value is written: valueText first tries the codes that need a calculation or a special text,
 * then the plain lists in `listRules`, and falls back to the bare number. Parameter names come
 * from a fixed table followed by computed sequencer step names. All tables are constant and
 * nothing is cached, so the functions share no changing state.
 */
#include "ParDes.h"

#include <iterator>

// Stands for a value outside one of the lists in `listRules`; the modulation destinations and the
// name lookups answer with an empty text instead.
const char* const ParDes::outOfListText = "*/*";

namespace
{
//==============================================================================
// Value lists, each indexed by the value. The trailing blanks of some texts are deliberate: menus
// and host texts show them exactly as they stand.

const char* const glideModes[] = { "Fixed Rate", "Fixed Rate Auto", "Fixed Time", "Fixed Time Auto" };

const char* const lfoShapes[] = { "Triangle", "Reverse Sawtooth", "Sawtooth", "Pulse (square)", "Random" };

// The position is the stored value, so 0 is "OFF", 12 "Pitch Bend" and 20 "Noise"; inserting or
// reordering a text would relabel existing programs.
const char* const modulationSources[] = {
    "OFF",           "Sequence Track 1", "Sequence Track 2", "Sequence Track 3", "Sequence Track 4",
    "LFO 1",         "LFO 2",            "LFO 3",            "LFO 4",            "Filter Envelope",
    "Amp Envelope",  "Envelope 3",       "Pitch Bend",       "Mod Wheel",        "Pressure",
    "MIDI Breath",   "MIDI Foot",        "MIDI Expression",  "Velocity",         "Note Number",
    "Noise"
};

const char* const clockDivisions[] = {
    "Half Note", "Quarter Note", "8th Note", "8th N 1/2S", "8th N FS", "8th N T", "16th N",
    "16th N 1/2S", "16th N S", "16th N T", "32nd N", "32nd N T", "64th N T"
};

const char* const sequencerTriggers[] = { "Normal", "No Reset", "No Gate", "No G/R", "Key Step", "Audio In" };

const char* const unisonModes[] = { "1 voice", "All voice", "All detune 1", "All detune 2", "All detune 3" };

const char* const keyAssigns[] = {
    "Low Note ", "Low Note RT", "High Note ", "High Note RT", "Last Note Hit", "Last Note Hit RT"
};

// Five modes repeated for one, two and three octaves: value 7 is 5 + 2, the third mode over two
// octaves, "2 Oct Up/Down".
const char* const arpeggiatorModes[] = {
    "Up",            "Down",          "Up/Down",          "Assign",          "Random",
    "2 Oct Up",      "2 Oct Down",    "2 Oct Up/Down",    "2 Oct Assign",    "2 Oct Random",
    "3 Oct Up",      "3 Oct Down",    "3 Oct Up/Down",    "3 Oct Assign",    "3 Oct Random"
};

const char* const pushItModes[] = { "NORMAL", "TOGGLE" };

// 48 texts, values 0 to 47. The length also fixes where destinationText puts the slew entry, so
// another text here would move that entry up from 48.
const char* const modulationDestinations[] = {
    "OFF",               "Osc 1 Freq",        "Osc 2 Freq",      "Osc All Freq",
    "Osc Mix",           "Noise Level",       "Osc 1 Pulse Width", "Osc 2 Pulse Width",
    "Osc All PW",        "Low Pass",          "Resonance",       "Audio Mod",
    "VCA Level",         "Output Pan",        "LFO 1 Freq",      "LFO 2 Freq",
    "LFO 3 Freq",        "LFO 4 Freq",        "LFO All Freq",    "LFO 1 Amt",
    "LFO 2 Amt",         "LFO 3 Amt",         "LFO 4 Amt",       "LFO All Amt",
    "Env 1 Amt",         "Env 2 Amt",         "Env 3 Amt",       "Env All Amounts",
    "Env 1 Attack",      "Env 2 Attack",      "Env 3 Attack",    "Env All Attacks",
    "Env 1 Decay",       "Env 2 Decay",       "Env 3 Decay",     "Env All Decays",
    "Env 1 Release",     "Env 2 Release",     "Env 3 Release",   "Env All Releases",
    "Mod 1 Amt",         "Mod 2 Amt",         "Mod 3 Amt",       "Mod 4 Amt",
    "Feedback Vol",      "Sub Osc 1",         "Sub Osc 2",       "Feedback Gain"
};

// LFO frequencies above the free-running range are tempo-synced divisions (st = steps).
constexpr int firstSyncedLfoValue = 151;
// Sixteen texts for values 151 to 166: 151 gives "32 st" and 159 gives "1 st".
const char* const syncedLfoFrequencies[] = {
    "32 st", "16 st", "8 st", "6 st", "4 st", "3 st", "2 st", "1.5 st",
    "1 st", "2/3 st", "1/2 st", "1/3 st", "1/4 st", "1/6 st", "1/8 st", "1/16 st"
};

const char* const noteLetters[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

/** A display code whose values are looked up in a list; values beyond it give the out-of-list text. */
struct ListRule
{
    int displayCode;
    // Points at one of the constant arrays above and owns nothing.
    const char* const* texts;
    int size;
};

// A code listed here must not also be a case in valueText, whose switch is tried first and would
// hide the list. Sizes are taken from the arrays, so a longer list needs no change here.
const ListRule listRules[] = {
    { 11,  glideModes,        (int) std::size (glideModes) },
    { 38,  lfoShapes,         (int) std::size (lfoShapes) },
    { 65,  modulationSources, (int) std::size (modulationSources) },
    { 92,  clockDivisions,    (int) std::size (clockDivisions) },
    { 94,  sequencerTriggers, (int) std::size (sequencerTriggers) },
    { 95,  unisonModes,       (int) std::size (unisonModes) },
    { 96,  keyAssigns,        (int) std::size (keyAssigns) },
    { 97,  arpeggiatorModes,  (int) std::size (arpeggiatorModes) },
    { 113, pushItModes,       (int) std::size (pushItModes) }
};

//==============================================================================
const char* const fixedParameterNames[] = {
    "OSC1 FREQ",        "OSC1 Fine Tune",   "OSC1 Shape",       "OSC1 Glide",       "OSC1 Kbd On/Off",
    "Sub OSC 1",        "OSC2 FREQ",        "OSC2 Fine Tune",   "OSC2 Shape",       "OSC2 Glide",
    "OSC2 Kbd On/Off",  "Sub OSC 2",        "Sync Osc 2->1",    "Glide Mode",       "OSC Slop",
    "P-Bend Range",     "OSC 1->2 Mix",     "Noise Level",      "FeedBk Vol",       "FeedBk Gain",
    "Flt Freq",         "Resonance",        "Flt Kbd Amt",      "Flt Audio Mod",    "Flter Poles",
    "Flt Env Amount",   "Flt Vel Amount",   "Flt Env Delay",    "Flt Env Attack",   "Flt Env Decay",
    "Flt Env Sustain",  "Flt Env Release",  "VCA Level",        "VCA Env Amount",   "VCA Vel Amount",
    "VCA Env Delay",    "VCA Env Attack",   "VCA Env Decay",    "VCA Env Sustain",  "VCA Env Release",
    "Pan Spread",       "Program Volume",   "LFO 1 Freq",       "LFO 1 Shape",      "LFO 1 Amount",
    "LFO 1 Mod Dest",   "LFO 1 Key Sync",   "LFO 2 Freq",       "LFO 2 Shape",      "LFO 2 Amount",
    "LFO 2 Mod Dest",   "LFO 2 Key Sync",   "LFO 3 Freq",       "LFO 3 Shape",      "LFO 3 Amount",
    "LFO 3 Mod Dest",   "LFO 3 Key Sync",   "LFO 4 Freq",       "LFO 4 Shape",      "LFO 4 Amount",
    "LFO 4 Mod Dst",    "LFO 4 Key Sync",   "Env 3 Mod Dst",    "Env 3 Amount",     "Env 3 Vel Amount",
    "Env 3 Delay",      "Env 3 Attack",     "Env 3 Decay",      "Env 3 Sustain",    "Env 3 Release",
    "Repeat Mode",      "Mod 1 Source",     "Mod 1 Amount",     "Mod 1 Dest",       "Mod 2 Source",
    "Mod 2 Amount",     "Mod 2 Dest",       "Mod 3 Source",     "Mod 3 Amount",     "Mod 3 Dest",
    "Mod 4 Source",     "Mod 4 Amount",     "Mod 4 Dest",       "Mod Wheel Amt",    "Mod Wheel Dest",
    "Pressure Amt",     "Pressure Dest",    "Breath Amnt",      "Breath Dest",      "Velocity Amnt",
    "Velocity Dest",    "Foot Cntr Amt",    "Foot Cntr Dest",   "Unison Mode",      "Unison Assign",
    "Unison ON/OFF",    "PushIt Sw Note",   "PushIt Sw Velocity", "PushIt Sw Mode", "",
    "",                 "BPM Tempo",        "Clock Divide",     "Arp Mode",         "Arp On/Off",
    "Seq Trigger",      "Seq On/Off",       "Seq 1 Dest",       "Seq 2 Dest",       "Seq 3 Dest",
    "Seq 4 Dest"
};

// The sequencer steps follow the fixed names after a run of unnamed bytes.
constexpr int firstStepIndex = 120;
constexpr int stepsPerTrack = 16;
// Four tracks of 16 steps fill indices 120 to 183, ending just before the program name at offset
// 184. `trackStepPrefixes` needs one entry per track.
constexpr int numTracks = 4;

const char* const trackStepPrefixes[] = { "Seq 1 Step ", "Seq 2 Step ", "Seq 3 Step ", "Seq 4 Step " };

const char* const categoryNames[] = {
    "- Not Assigned -", "Keys",        "Organs",     "Strings",    "Soft Lead",  "Bright Lead",
    "Res Lead",         "Sync",        "Soft Bass",  "Bright Bass", "Res Bass",  "Sub Bass",
    "Brass",            "Instruments", "Evolution",  "Motion",     "Synth",      "Vox",
    "Bells",            "Harmonics",   "Sequence",   "Percussion", "Noise",      "Sound FX",
    "Pads",             "Arpeggiator"
};
static_assert (std::size (categoryNames) == ParDes::numCategories, "one name per category");

//==============================================================================
/** The entry of a table, or nullptr when the index lies outside it (values are never clipped). */
const char* entryOrNull (const char* const* texts, int size, int index)
{
    // An empty text in a table is still a valid pointer, so callers can tell an unnamed entry from
    // an index outside the table.
    return (index >= 0 && index < size) ? texts[index] : nullptr;
}

const ListRule* findListRule (int displayCode)
{
    // Iterates by reference because the address of the match is returned; a copy would be gone by
    // then.
    for (const auto& rule : listRules)
        if (rule.displayCode == displayCode)
            return &rule;

    return nullptr;
}

juce::String listText (const ListRule& rule, int value)
{
    if (auto* text = entryOrNull (rule.texts, rule.size, value))
        return text;

    return ParDes::outOfListText;
}

juce::String oscillatorShapeText (int value)
{
    // Values 0 to 3 are the shapes without a pulse width; from 4 upwards the value carries the
    // width.
    const char* const plainShapes[] = { "OFF", "SAW", "TRI", "SAW/TRI" };

    if (auto* text = entryOrNull (plainShapes, (int) std::size (plainShapes), value))
        return text;

    // Without this check a negative value would go on to the pulse branch and come out as an odd
    // width.
    if (value < 0)
        return juce::String (value);

    // Pulse widths are shown with two digits at least so that the list lines up.
    const int width = value - 4;
    // Value 4 gives "PW 00", 13 gives "PW 09" and 14 gives "PW 10". No upper limit is applied.
    return (width < 10 ? "PW 0" : "PW ") + juce::String (width);
}

juce::String lfoFrequencyText (int value)
{
    constexpr int numSynced = (int) std::size (syncedLfoFrequencies);

    // Values on either side of the synced range are written as numbers: 150 gives "150", and 167,
    // one past the last division, gives "167".
    if (value >= firstSyncedLfoValue && value < firstSyncedLfoValue + numSynced)
        return syncedLfoFrequencies[value - firstSyncedLfoValue];

    return juce::String (value);
}

/** Sequencer destinations are the modulation destinations with one slew entry after them. Values
    beyond the list give the empty text, not the out-of-list text, so a too-large maximum would show
    blank menu items rather than drop them. */
juce::String destinationText (int value, const char* extraEntry)
{
    constexpr int numDestinations = (int) std::size (modulationDestinations);

    if (auto* text = entryOrNull (modulationDestinations, numDestinations, value))
        return text;

    // The slew entry sits directly after the list, at value 48; with a null `extraEntry` that
    // value gets the empty text like larger ones.
    if (extraEntry != nullptr && value == numDestinations)
        return extraEntry;

    return {};
}

juce::String sequencerStepName (int index)
{
    // The caller must pass an index from 120 to 183, since the prefix lookup is unchecked. Index
    // 137 gives offset 17, so track entry 17 / 16 = 1 and step 17 % 16 + 1 = 2: "Seq 2 Step 2".
    const int offset = index - firstStepIndex;
    return juce::String (trackStepPrefixes[offset / stepsPerTrack]) + juce::String (offset % stepsPerTrack + 1);
}

} // namespace

//==============================================================================
juce::String ParDes::valueText (int displayCode, int value)
{
    switch (displayCode)
    {
        case 2:    return oscillatorShapeText (value);
        case 37:   return lfoFrequencyText (value);
        case 93:   return "Range   " + juce::String (value);
        case 111:
        case 778:  return noteName (value);
        // Any value other than 0 counts as on, negative ones included.
        case 333:  return value == 0 ? "OFF" : "ON";
        case 400:  return destinationText (value, nullptr);
        case 444:  return juce::String (value) + " bpm";
        // Centres the value on 127: 0 gives "-127", 127 gives "0" and 254 gives "127". Widening to
        // 64 bits first keeps the subtraction from overflowing for the lowest ints.
        case 555:  return juce::String ((juce::int64) value - 127);
        // Same idea around 50: 0 gives "-50" and 100 gives "50".
        case 888:  return juce::String ((juce::int64) value - 50);
        // This code and 4010 differ from 400 only at value 48, where each names its own slew.
        case 4008: return destinationText (value, "Sequencer 1 Slew");
        case 4010: return destinationText (value, "Sequencer 2 Slew");
        default:   break;
    }

    if (auto* rule = findListRule (displayCode))
        return listText (*rule, value);

    // A code with no rule, such as the 0 that DisplayCodeTable gives outside its table, shows the
    // plain number.
    return juce::String (value);
}

juce::String ParDes::noteName (int value)
{
    // Values are bytes, but any int may arrive: negative ones count down from C0 (-1 is B-1) instead
    // of indexing outside the letters.
    constexpr int notesPerOctave = (int) std::size (noteLetters);
    // In C++ the remainder takes the sign of the dividend and division rounds towards zero, so
    // both need correcting below zero. For -13 the remainder is -1, which becomes letter 11, and
    // the octave is -1 - 1: "B-2". For -12 the remainder is 0 and no correction applies: "C-1".
    const int remainder = value % notesPerOctave;
    const int letter = remainder < 0 ? remainder + notesPerOctave : remainder;
    // Octaves count from 0 at value 0, so 60 is "C5".
    const int octave = value / notesPerOctave - (remainder < 0 ? 1 : 0);
    return juce::String (noteLetters[letter]) + juce::String (octave);
}

juce::String ParDes::parameterName (int index)
{
    // Covers indices 0 to 110; 99 and 100 are found here too, with empty names.
    if (auto* name = entryOrNull (fixedParameterNames, (int) std::size (fixedParameterNames), index))
        return name;

    // Indices 111 to 119 fall between the table and the steps and get the empty text, as does
    // anything from 184 up. This range check is what makes the unchecked lookup in
    // sequencerStepName valid.
    if (index >= firstStepIndex && index < firstStepIndex + numTracks * stepsPerTrack)
        return sequencerStepName (index);

    return {};
}

juce::String ParDes::categoryName (int index)
{
    // Relies on the assertion beside the table, which ties `numCategories` to its real length.
    if (auto* name = entryOrNull (categoryNames, ParDes::numCategories, index))
        return name;

    return {};
}

// Pairs of a juce::PopupMenu colour id and an opaque ARGB value: white text on black, and on mid
// grey for the highlighted item.
const ParDes::MenuColour ParDes::menuColours[5] = {
    { juce::PopupMenu::backgroundColourId,            0xff000000 },
    { juce::PopupMenu::textColourId,                  0xffffffff },
    { juce::PopupMenu::headerTextColourId,            0xffffffff },
    { juce::PopupMenu::highlightedBackgroundColourId, 0xff808080 },
    { juce::PopupMenu::highlightedTextColourId,       0xffffffff }
};
