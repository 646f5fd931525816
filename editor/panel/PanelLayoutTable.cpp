/*
 * Holds the panel's fixed layout as two constant tables, one row per configured control and one
 * per section box, and answers lookups over them. A control row names its box by number, and that
 * number is the box's position in the section table, so the two tables have to be edited together.
 * The accessors hand out views of the tables rather than copies, and a lookup by control number
 * searches the rows. Which controls start hidden is decided by separate index constants, not by a
 * column of the table.
 */
#include "PanelLayoutTable.h"

#include "editor/controls/PuxCont.h"

#include <iterator>

namespace
{
// These short names feed the style column of the table. They take their values from PuxCont, so a
// change to the style numbers there reaches each row without an edit here.
constexpr int knob = PuxCont::knobStyle;
constexpr int toggle = PuxCont::switchStyle;
constexpr int menu = PuxCont::valueMenuStyle;
// Rows of this style, like the toggle rows, run from 0 to 1 and use display code 333. The range
// alone does not settle the style, though: row 98 also runs from 0 to 1 but is a menu.
constexpr int centred = PuxCont::centredSwitchStyle;

// Marks a row that belongs to no box. It does not hide the control by itself: row 40 has
// coordinates inside the AMP box (x 457 lies between 35 and 597, top edge 432 - 16 = 416 between
// 328 and 482), so it stays out of sight at the start through startsVisible.
constexpr int noSection = PanelLayoutTable::noSection;

// Pan spread is kept for the host and the sequencer page but never shown on the panel.
constexpr int hiddenControl = 40;
// Both ends of this range are inclusive, so it covers 108, 109 and 110. Row 107 shares their y of
// -2000 but lies outside the range: it counts as visible at the start and is out of view through
// its position alone, with its top edge at -2016 and its bottom edge at -1984.
constexpr int firstUnshownControl = 108;
constexpr int lastUnshownControl = 110;

// Indices 99, 100 and 111 to 114 are missing on purpose: those bytes are not edited on the
// panel, but their controls exist so that control i is parameter i throughout.
const PanelLayoutTable::ControlRow controlTable[] =
{
    {   0, "Osc 1 Freq",              42,    42,  65, 64,  0, 120, knob,    778,         7 },
    {   1, "Fine",                   107,    42,  65, 64,  0, 100, knob,    888,         7 },
    {   2, "Shape/PW",               172,    42,  65, 64,  0, 103, knob,      2,         7 },
    {   3, "Glide",                  237,    42,  65, 64,  0, 127, knob,    222,         7 },
    {   4, "Keyboard",               367,    68,  65, 32,  0,   1, centred,  333,         7 },
    {   5, "Sub Osc 1",              522,    42,  65, 64,  0, 127, knob,    222,         7 },
    {   6, "Osc 2 Freq",              42,   106,  65, 64,  0, 120, knob,    778,         7 },
    {   7, "Fine",                   107,   106,  65, 64,  0, 100, knob,    888,         7 },
    {   8, "Shape/PW",               172,   106,  65, 64,  0, 103, knob,      2,         7 },
    {   9, "Glide",                  237,   106,  65, 64,  0, 127, knob,    222,         7 },
    {  10, "Keyboard",               367,   133,  65, 32,  0,   1, centred,  333,         7 },
    {  11, "Sub Osc 2",              522,   106,  65, 64,  0, 127, knob,    222,         7 },
    {  12, "Sync Osc 2->1",          155,    20, 105, 20,  0,   1, toggle,  333,         7 },
    {  13, "Glide Mode",             420,    50, 100, 32,  0,   3, menu,     11,         7 },
    {  14, "Osc Slop",               437,   106,  65, 64,  0,   5, knob,    222,         7 },
    {  15, "Pitch Bend Range",      1039,   133, 110, 32,  0,  12, menu,     93,         6 },
    {  16, "Mix",                    302,    42,  65, 64,  0, 127, knob,    222,         7 },
    {  17, "Noise",                  302,   106,  65, 64,  0, 127, knob,    222,         7 },
    {  18, "FeedBk Vol",             587,    42,  65, 64,  0, 127, knob,    222,         7 },
    {  19, "FeedBk Gain",            587,   106,  65, 64,  0, 127, knob,    222,         7 },
    {  20, "Frequency",               42,   205,  65, 64,  0, 164, knob,    222,         0 },
    {  21, "Resonance",              107,   205,  65, 64,  0, 127, knob,    222,         0 },
    {  22, "Key Amt",                307,   205,  55, 64,  0, 127, knob,    222,         0 },
    {  23, "Audio Mod",              522,   269,  65, 64,  0, 127, knob,    222,         0 },
    {  24, "4 Pole",                  42,   274,  65, 45,  0,   1, centred,  333,         0 },
    {  25, "Amount",                 172,   205,  65, 64,  0, 254, knob,    555,         0 },
    {  26, "Velocity",               237,   205,  65, 64,  0, 127, knob,    222,         0 },
    {  27, "Delay",                  107,   269,  65, 64,  0, 127, knob,    222,         0 },
    {  28, "Attack",                 172,   269,  65, 64,  0, 127, knob,    222,         0 },
    {  29, "Decay",                  237,   269,  65, 64,  0, 127, knob,    222,         0 },
    {  30, "Sustain",                302,   269,  65, 64,  0, 127, knob,    222,         0 },
    {  31, "Release",                367,   269,  65, 64,  0, 127, knob,    222,         0 },
    {  32, "VCA Level",               42,   368,  65, 64,  0, 127, knob,    222,         1 },
    {  33, "Amount",                 107,   368,  65, 64,  0, 127, knob,    222,         1 },
    {  34, "Velocity",               172,   368,  65, 64,  0, 127, knob,    222,         1 },
    {  35, "Delay",                   42,   432,  65, 64,  0, 127, knob,    222,         1 },
    {  36, "Attack",                 107,   432,  65, 64,  0, 127, knob,    222,         1 },
    {  37, "Decay",                  172,   432,  65, 64,  0, 127, knob,    222,         1 },
    {  38, "Sustain",                237,   432,  65, 64,  0, 127, knob,    222,         1 },
    {  39, "Release",                302,   432,  65, 64,  0, 127, knob,    222,         1 },
    {  40, "Pan Spread",             457,   432,  65, 64,  0, 127, knob,    222, noSection },
    {  41, "Volume",                 522,   432,  65, 64,  0, 127, knob,    222,         1 },
    {  42, "Frequency",              611,   529,  65, 62,  0, 166, knob,     37,         5 },
    {  43, "Shape",                  616,   591, 120, 32,  0,   4, menu,     38,         5 },
    {  44, "Amount",                 676,   529,  65, 62,  0, 127, knob,    222,         5 },
    {  45, "Destination",            616,   625, 120, 32,  0,  47, menu,    400,         5 },
    {  46, "Sync",                   660,   509,  66, 20,  0,   1, toggle,  333,         5 },
    {  47, "Frequency",              749,   529,  65, 62,  0, 166, knob,     37,         5 },
    {  48, "Shape",                  754,   591, 120, 32,  0,   4, menu,     38,         5 },
    {  49, "Amount",                 814,   529,  65, 62,  0, 127, knob,    222,         5 },
    {  50, "Destination",            754,   625, 120, 32,  0,  47, menu,    400,         5 },
    {  51, "Sync",                   798,   509,  65, 20,  0,   1, toggle,  333,         5 },
    {  52, "Frequency",              887,   529,  65, 62,  0, 166, knob,     37,         5 },
    {  53, "Shape",                  892,   591, 120, 32,  0,   4, menu,     38,         5 },
    {  54, "Amount",                 952,   529,  65, 62,  0, 127, knob,    222,         5 },
    {  55, "Destination",            892,   625, 120, 32,  0,  47, menu,    400,         5 },
    {  56, "Sync",                   936,   509,  65, 20,  0,   1, toggle,  333,         5 },
    {  57, "Frequency",             1025,   529,  65, 62,  0, 166, knob,     37,         5 },
    {  58, "Shape",                 1030,   591, 120, 32,  0,   4, menu,     38,         5 },
    {  59, "Amount",                1090,   529,  65, 62,  0, 127, knob,    222,         5 },
    {  60, "Destination",           1030,   625, 120, 32,  0,  47, menu,    400,         5 },
    {  61, "Sync",                  1074,   509,  65, 20,  0,   1, toggle,  333,         5 },
    {  62, "Destination",             44,   544, 115, 32,  0,  47, menu,    400,         2 },
    {  63, "Amount",                 172,   531,  65, 64,  0, 254, knob,    555,         2 },
    {  64, "Velocity",               237,   531,  65, 64,  0, 127, knob,    222,         2 },
    {  65, "Delay",                  307,   531,  55, 64,  0, 127, knob,    222,         2 },
    {  66, "Attack",                 107,   595,  65, 64,  0, 127, knob,    222,         2 },
    {  67, "Decay",                  172,   595,  65, 64,  0, 127, knob,    222,         2 },
    {  68, "Sustain",                237,   595,  65, 64,  0, 127, knob,    222,         2 },
    {  69, "Release",                302,   595,  65, 64,  0, 127, knob,    222,         2 },
    {  70, "Repeat Mode",             42,   602,  68, 45,  0,   1, centred,  333,         2 },
    {  71, "Mod Source",             620,   204, 115, 32,  0,  20, menu,     65,         3 },
    {  72, "Amount",                 740,   205,  60, 64,  0, 254, knob,    555,         3 },
    {  73, "Mod Dest",               620,   239, 115, 32,  0,  47, menu,    400,         3 },
    {  74, "Mod Source",             620,   280, 115, 32,  0,  20, menu,     65,         3 },
    {  75, "Amount",                 740,   280,  60, 64,  0, 254, knob,    555,         3 },
    {  76, "Mod Dest",               620,   314, 115, 32,  0,  47, menu,    400,         3 },
    {  77, "Mod Source",             620,   354, 115, 32,  0,  20, menu,     65,         3 },
    {  78, "Amount",                 740,   354,  60, 64,  0, 254, knob,    555,         3 },
    {  79, "Mod Dest",               620,   388, 115, 32,  0,  47, menu,    400,         3 },
    {  80, "Mod Source",             620,   428, 115, 32,  0,  20, menu,     65,         3 },
    {  81, "Amount",                 740,   428,  60, 64,  0, 254, knob,    555,         3 },
    {  82, "Mod Dest",               620,   462, 115, 32,  0,  47, menu,    400,         3 },
    {  83, "Amount",                 950,   189,  60, 62,  0, 254, knob,    555,         4 },
    {  84, "Mod Wheel Destination",  830,   212, 115, 32,  0,  47, menu,    400,         4 },
    {  85, "Amount",                 950,   250,  60, 62,  0, 254, knob,    555,         4 },
    {  86, "Pressure Destination",   830,   274, 115, 32,  0,  47, menu,    400,         4 },
    {  87, "Amount",                 950,   311,  60, 62,  0, 254, knob,    555,         4 },
    {  88, "Breath Destination",     830,   335, 115, 32,  0,  47, menu,    400,         4 },
    {  89, "Amount",                 950,   372,  60, 62,  0, 254, knob,    555,         4 },
    {  90, "Velocity Destination",   830,   396, 115, 32,  0,  47, menu,    400,         4 },
    {  91, "Amount",                 950,   433,  60, 62,  0, 254, knob,    555,         4 },
    {  92, "Foot Destination",       830,   457, 115, 32,  0,  47, menu,    400,         4 },
    {  93, "Mode",                  1039,   436, 110, 32,  0,   4, menu,     95,         9 },
    {  94, "Assign",                1039,   393, 110, 32,  0,   5, menu,     96,         9 },
    {  95, "On / Off",              1039,   360, 110, 20,  0,   1, toggle,  333,         9 },
    {  96, "",                      1102,   214,  45, 32,  0, 127, menu,    111,         8 },
    {  97, "Note Vel",              1041,   208,  65, 60,  0, 127, knob,    222,         8 },
    {  98, "Play Sw Mode",          1051,   275,  95, 32,  0,   1, menu,    113,         8 },
    { 101, "Tempo",                 1062,    27,  65, 64, 30, 250, knob,    444,         6 },
    { 102, "Clock Divide",          1039,    92, 110, 32,  0,  12, menu,     92,         6 },
    { 103, "Arpeggiator",            945,   133,  81, 32,  0,  14, menu,     97,         6 },
    { 104, "",                       912,   132,  28, 16,  0,   1, toggle,  333,         6 },
    { 105, "Sequencer Trigger",      917,    92, 110, 32,  0,   4, menu,     94,         6 },
    { 106, "Sequencer",              912,    70, 110, 20,  0,   1, toggle,  333,         6 },
    { 107, "Sequence 1 Dest",       1174, -2000, 110, 32,  0,  47, menu,    400, noSection },
    { 108, "Sequence 2 Dest",       1174, -2000, 110, 32,  0,  48, menu,   4008, noSection },
    { 109, "Sequence 3 Dest",       1174, -2000, 110, 32,  0,  47, menu,    400, noSection },
    { 110, "Sequence 4 Dest",       1174, -2000, 110, 32,  0,  48, menu,   4010, noSection },
};

// Row order is part of the data: the section column of the control table counts these rows from 0,
// so inserting or moving one sends controls to the wrong box. The last row, number 10, has no
// control row pointing at it and must stay in step with EditorPanel::programDisplaySection. Box
// coordinates are plain top edges, without the label offset of the control rows. Control 46, for
// example, has y 509, so its top edge is 493, two pixels below the top of its box (row 5, y 491).
// The boxes do not overlap, so a point lies inside one at most.
const PanelLayoutTable::SectionRow sectionTable[] =
{
    {   35, 165, 562, 154, "LOW PASS FILTER" },
    {   35, 328, 562, 154, "AMP" },
    {   35, 491, 562, 154, "ENVELOPE 3" },
    {  609, 165, 200, 317, "MODULATORS" },
    {  820, 165, 200, 317, "CONTROLS" },
    {  609, 491, 549, 154, "LFO" },
    {  907,   2, 250, 154, "" },
    {   35,   2, 630, 154, "OSCILLATORS" },
    { 1030, 165, 128, 140, " PUSH IT!" },
    { 1030, 318, 128, 164, " ASSIGN" },
    {  672,  79, 228,  77, "" },
};
}

// A row's position is not its control number beyond 98: position 99 holds control 101, because 99
// and 100 have no row. Callers should read `index` from the row instead of counting. They should
// also read `minValue`, since control 101 starts at 30 while the other rows start at 0.
PanelLayoutTable::Rows<PanelLayoutTable::ControlRow> PanelLayoutTable::controls()
{
    // std::size needs the real array type, which is known here but lost once the table has become
    // a pointer, so the count is taken at this point. The rows have static storage, so the
    // returned view stays valid for the whole run and owns nothing.
    return { controlTable, std::size (controlTable) };
}

// Here, unlike in controls(), position and number agree: the row at `first + n` is section n.
PanelLayoutTable::Rows<PanelLayoutTable::SectionRow> PanelLayoutTable::sections()
{
    return { sectionTable, std::size (sectionTable) };
}

// Compares row by row from the start, so find (101) succeeds on the hundredth row. The result
// points into the constant table: callers must not delete it, and must check for nullptr before
// use, as a loop over all 115 controls meets six numbers without a row.
const PanelLayoutTable::ControlRow* PanelLayoutTable::find (int index)
{
    // The loop variable has to be a reference. With a copy, `&row` would be the address of a local
    // that is gone once the function returns.
    for (const auto& row : controls())
        if (row.index == index)
            return &row;

    // Reached for 99, 100 and 111 to 114, and equally for a negative number or one above 114.
    return nullptr;
}

// Works from the number alone and does not consult the table, so a control without a row, such as
// 99, also gets true. The answer covers the opening state only and says nothing about whether the
// position is within the panel.
bool PanelLayoutTable::startsVisible (int index)
{
    // The inner test needs `||`, as no index is both below 108 and above 110; with `&&` every
    // control would start hidden. Traced: 40 fails the first test and gives false, 107 gives true,
    // 108 and 110 give false, 111 gives true.
    return index != hiddenControl && (index < firstUnshownControl || index > lastUnshownControl);
}
