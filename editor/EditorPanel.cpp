/*
 * Lays out the editor's controls, envelope graphs and section boxes from constant tables, and
 * keeps them in step with the edit buffer. Values come in through showParameterValue or
 * refreshAll, which set a control and, for envelope parameters, its graph. User changes arrive in
 * changeListenerCallback and leave through ControlRelay; a graph first passes its values to its
 * four controls, so both take the same road. The class also serves as the zoomed view of one
 * section: the first showSection call rearranges the panel for that, and from then on painting,
 * mouse handling and refreshing follow the zoomed branch.
 */
#include "EditorPanel.h"

#include "ControlRelay.h"
#include "MidiCntrState.h"
#include "ParDes.h"
#include "ParameterMenu.h"
#include "QuorixImages.h"

namespace
{
// Lies outside the valid section numbers, so requestZoom ignores a right press on such a control
// and showSection never includes it in a zoomed box.
constexpr int noSection = -1;
constexpr int knob = PuxCont::knobStyle;
constexpr int toggle = PuxCont::switchStyle;
constexpr int menu = PuxCont::valueMenuStyle;
constexpr int centred = PuxCont::centredSwitchStyle;

/** One configured control: setup's arguments (y lies 16 pixels below the top edge) and the
    section of the panel it belongs to. */
struct ControlRow
{
    // Both the position in the controls array and the parameter number. It has to be below
    // controlCount, because setupControls uses it as an array index without a check.
    int index;
    const char* label;
    int x, y, width, height;
    int minValue, maxValue;
    int style;
    // Selects how ParDes::valueText words a value. copyDisplayCodes narrows it to 16 bits, so a
    // code has to stay at 65535 or below.
    int displayCode;
    int section;
};

// Indices 99, 100 and 111 to 114 are missing on purpose: those bytes are not edited on the
// panel, but their controls exist so that control i is parameter i throughout.
const ControlRow controlTable[] =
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

/** The vertical offset between setup's y and the control's top edge. */
constexpr int labelOffset = 16;

// Pan spread is kept for the host and the sequencer page but never shown on the panel.
constexpr int hiddenControl = 40;
// Controls 108 to 110 start invisible. Control 107 does start visible, but its y of -2000 in the
// table puts it far above the panel, as it does for the other three.
constexpr int firstUnshownControl = 108;
constexpr int lastUnshownControl = 110;

// One box in unscaled panel pixels. Its row number is the section number used by
// ControlRow::section, requestZoom and showSection, so moving a row means renumbering the controls
// that belong to it.
struct SectionRow
{
    int x, y, width, height;
    const char* title;
};

// The first three rows must remain the sections of the three envelope graphs, in graph order:
// envelopeChanged turns graph number g straight into a zoom request for section g, and showSection
// places graph g when section g is opened.
const SectionRow sectionTable[] =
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

// Row 6 has an empty title in the table, so the normal panel draws none for it. enterZoomLayout
// puts this title in when the panel becomes the zoomed view.
constexpr int sequencerSection = 6;
constexpr const char* sequencerTitle = "SEQUENCER";
constexpr int zoomGrowth = 5;
constexpr int zoomedBoxTop = 100;

// Each graph edits attack, decay, sustain and release, in that order, from its first parameter.
constexpr int envelopeFirstParameter[] = { 28, 36, 66 };
// One entry per graph, each 5 pixels below the top of its section: 165 + 5, 328 + 5 and 491 + 5.
// If a section moves, its entry here has to move with it.
constexpr int envelopeTop[] = { 170, 333, 496 };
constexpr int envelopeLeft = 362;
constexpr int envelopeWidth = 226;
constexpr int envelopeHeight = 82;
// These two are offsets from the corner of the zoomed box, unlike envelopeLeft and envelopeTop,
// which count from the corner of the panel.
constexpr int zoomedEnvelopeLeft = 330;
constexpr int zoomedEnvelopeTop = 4;

// Holds only until the first setScale call, which places the button from sequencerButtonScaled, 22
// pixels further right, even for a scale of 1.
const juce::Rectangle<int> sequencerButtonHome { 910, 20, 96, 24 };
const juce::Rectangle<int> sequencerButtonScaled { 932, 20, 96, 24 };
constexpr float sequencerButtonFontHeight = 12.0f;
const juce::Rectangle<int> programDisplayHome { 696, 90, 180, 43 };

constexpr juce::uint32 panelColour = 0xff525252;
constexpr juce::uint32 boxColour = 0xff303030;
constexpr juce::uint32 boxEdgeColour = 0xff151515;
constexpr juce::uint32 captionColour = 0xffaaaaaa;
constexpr juce::uint32 veilColour = 0x77000000;
constexpr juce::uint32 zoomedEdgeColour = 0xffaaaaaa;
constexpr int tileStep = 100;
constexpr int tileSize = 200;

const char* const caption = "FOUR-VOICE ANALOG SYNTHESIZER";
const juce::Rectangle<float> captionArea { 672.0f, 135.0f, 228.0f, 20.0f };
const juce::Rectangle<float> modelLogoArea { 672.0f, 30.0f, 226.0f, 31.0f };
const juce::Rectangle<float> makerLogoArea { 387.0f, 580.0f, 179.0f, 52.0f };

// Searches by the index field, because the table has gaps and a row's position is not its
// parameter number: parameter 101 is in row 99. The result is null for a control without a row,
// such as 99 or 100, so callers have to test it.
const ControlRow* findRow (int index)
{
    for (const auto& row : controlTable)
        if (row.index == index)
            return &row;

    return nullptr;
}

bool startsVisible (int index)
{
    return index != hiddenControl && (index < firstUnshownControl || index > lastUnshownControl);
}

// Each of the four numbers is cut toward zero by itself. At scale 1.5 the caption's top of 135
// becomes 202, not 202.5 or 203.
juce::Rectangle<int> truncated (juce::Rectangle<float> area, float s)
{
    return { (int) (area.getX() * s), (int) (area.getY() * s), (int) (area.getWidth() * s), (int) (area.getHeight() * s) };
}

juce::Font boldArial (float height)
{
    return juce::Font ("Arial", height, juce::Font::bold);
}
}

//==============================================================================
EditorPanel::EditorPanel (MidiCntrState& controller)
    : state (controller)
{
    // The boxes, tiles and logos are costly to draw and change only with the scale.
    setBufferedToImage (true);
    // An opaque component promises to cover its whole area, which paintPanel keeps by filling it
    // first. The zoomed view lets the panel behind it show through, so enterZoomLayout has to take
    // this promise back.
    setOpaque (true);

    modelLogo = QuorixImages::get ("logo_model.png");
    makerLogo = QuorixImages::get ("logo_maker.png");
    backgroundTile = QuorixImages::get ("background_tile.png");

    // The order matters. setupControls indexes the controls made just before it, and the listener
    // loops below need both the controls and the graphs to exist. Children added later also lie in
    // front of earlier ones, so a graph covers a control where the two overlap.
    createControls();
    setupControls();
    createEnvelopes();
    createSequencerButton();
    createProgramDisplay();

    for (auto* control : controls)
        control->addChangeListener (this);

    for (auto& graph : envelopes)
        graph->addChangeListener (this);

    fillSections();
    setSize (panelWidth, panelHeight);
}

EditorPanel::~EditorPanel()
{
    // The array owns its controls, so removeLast deletes each one, and a deleted component takes
    // itself out of its parent. Working from the end means no remaining element has to be moved.
    while (! controls.isEmpty())
        controls.removeLast();

    for (auto& graph : envelopes)
        graph.reset();

    sequencerButton.reset();
    lcd.reset();
}

void EditorPanel::createControls()
{
    for (int i = 0; i < controlCount; ++i)
    {
        auto* control = controls.add (new PuxCont());
        // Controls the table leaves out still stand for their own byte, so that nothing
        // addressed to them reaches another parameter's graph or view.
        control->paramIndex = i;
        // Adds the control invisible; setupControls decides on visibility once the table has been
        // applied.
        addChildComponent (control);
    }
}

void EditorPanel::setupControls()
{
    for (const auto& row : controlTable)
    {
        auto& control = *controls[row.index];
        control.setup (row.index, row.label, row.x, row.y, row.width, row.height,
                       row.minValue, row.maxValue, row.style, row.displayCode);
        control.section = row.section;
    }

    // Runs over every control rather than over the table, so controls without a row get their
    // visibility here as well.
    for (int i = 0; i < controlCount; ++i)
        controls[i]->setVisible (startsVisible (i));
}

void EditorPanel::createEnvelopes()
{
    for (int g = 0; g < (int) envelopes.size(); ++g)
    {
        envelopes[(size_t) g] = std::make_unique<Envel>();
        auto& graph = *envelopes[(size_t) g];
        // Follows the order of envelopeFirstParameter and envelopeTop, so that number g means the
        // same envelope in all three places.
        graph.graphIndex = g;
        graph.setBounds (envelopeBounds (g, 1.0f));
        addAndMakeVisible (graph);
    }
}

void EditorPanel::createSequencerButton()
{
    sequencerButton = std::make_unique<PuxBut> ("SEQUENCER", sequencerButtonId, PuxBut::flatStyle);
    addAndMakeVisible (*sequencerButton);
    sequencerButton->setStyleAndBounds (sequencerButtonHome.getX(), sequencerButtonHome.getY(),
                                        sequencerButtonHome.getWidth(), sequencerButtonHome.getHeight(), true);
}

void EditorPanel::createProgramDisplay()
{
    lcd = std::make_unique<LCD_Comp>();
    addChildComponent (*lcd);
    lcd->setTopLeftPosition (programDisplayHome.getPosition());
    lcd->setVisible (true);
}

// Copies the constant table into arrays the object can change, because enterZoomLayout enlarges
// the boxes and replaces a title. The normal panel and a zoomed one can thus differ while sharing
// one table.
void EditorPanel::fillSections()
{
    for (const auto& row : sectionTable)
    {
        sectionX.add (row.x);
        sectionY.add (row.y);
        sectionWidth.add (row.width);
        sectionHeight.add (row.height);
        sectionTitles.add (row.title);
    }

    sectionCount = sectionTitles.size();
}

//==============================================================================
juce::Rectangle<int> EditorPanel::envelopeBounds (int graph, float s)
{
    // At scale 1.5, graph 1 gets left 543, top 499 (from 499.5), width 339 and height 123.
    return { (int) (envelopeLeft * s), (int) (envelopeTop[graph] * s),
             (int) (envelopeWidth * s), (int) (envelopeHeight * s) };
}

void EditorPanel::setScale (float s)
{
    // A zoomed panel keeps the fixed zoomScale. Going on from here would put its graphs and button
    // back at their places on the normal panel.
    if (isZoomPanel)
        return;

    scale = s;

    for (auto* control : controls)
        control->setScale (s);

    for (int g = 0; g < (int) envelopes.size(); ++g)
    {
        auto& graph = *envelopes[(size_t) g];
        graph.scale = s;
        graph.setBounds (envelopeBounds (g, s));
        graph.updatePath();
        graph.repaint();
    }

    sequencerButton->fontHeight = sequencerButtonFontHeight * s;
    sequencerButton->setBounds (truncated (sequencerButtonScaled.toFloat(), s));
    sequencerButton->repaint();

    lcd->setBounds (truncated (programDisplayHome.toFloat(), s));
    lcd->scale = s;
    lcd->repaint();

    // The cached picture of the boxes was drawn for the old scale, even when the size stays.
    repaint();
}

void EditorPanel::copyDisplayCodes (MidiCntrState& target) const
{
    // Stops at the shorter of the two, so the target's array is never extended and entries beyond
    // controlCount keep what they had.
    for (int i = 0; i < controlCount && i < target.displayCode.size(); ++i)
        target.displayCode.set (i, (juce::uint16) controls[i]->displayCode);
}

//==============================================================================
int EditorPanel::envelopeOf (int paramIndex)
{
    // Each envelope covers four consecutive parameters: 28 to 31, 36 to 39 and 66 to 69. Parameter
    // 38 gives graph 1, while 40 belongs to none and gives -1.
    for (int g = 0; g < 3; ++g)
        if (paramIndex >= envelopeFirstParameter[g] && paramIndex < envelopeFirstParameter[g] + 4)
            return g;

    return -1;
}

int EditorPanel::firstParameterOf (int graph)
{
    return envelopeFirstParameter[graph];
}

void EditorPanel::showParameterValue (int index, int value)
{
    // Numbers outside the array are dropped here, so a caller may pass on a parameter number that
    // has no control.
    if (juce::isPositiveAndBelow (index, controls.size()))
        showParameterValue (*controls[index], value);
}

void EditorPanel::showParameterValue (PuxCont& control, int value)
{
    control.setValue (value, ParDes::valueText (control.displayCode, value));

    const int g = envelopeOf (control.paramIndex);

    if (g < 0)
        return;

    // The graph takes the value as the control holds it, so a byte out of range can never
    // draw the graph past the knob's end.
    auto& graph = *envelopes[(size_t) g];
    const float shown = (float) control.value;
    // The order has to match the four parameters of an envelope. For parameter 38 the offset is 38
    // - 36 = 2, which selects sustain.
    float* segments[] = { &graph.attack, &graph.decay, &graph.sustain, &graph.release };
    *segments[control.paramIndex - firstParameterOf (g)] = shown;

    graph.updatePath();
    graph.repaint();
}

void EditorPanel::showParameterValueInZoom (int index, int value)
{
    // Only controls in the open box are updated. showSection loads no values itself, so controls
    // that have just come into view keep their old ones until refreshAll or a call to this method
    // reaches them.
    if (isZoomPanel && juce::isPositiveAndBelow (index, controls.size())
        && shownControls.contains (controls[index]->paramIndex))
        showParameterValue (*controls[index], value);
}

void EditorPanel::refreshAll()
{
    const auto buffer = state.workingBank->getEditBuffer();
    // Reads bytes past the end of the edit buffer as 0, so a short or empty buffer still gives
    // every control a value.
    const auto byteAt = [&buffer] (int i) { return i < buffer.size() ? (int) buffer[i] : 0; };

    if (isZoomPanel)
    {
        // Here the list holds control numbers, which are also the byte positions in the edit
        // buffer. Controls of closed boxes are left alone.
        for (const int i : shownControls)
        {
            controls[i]->value = -1;
            showParameterValue (*controls[i], byteAt (i));
        }

        return;
    }

    for (int i = 0; i < controlCount; ++i)
    {
        // Forgetting the shown value makes setValue take even an equal one, with its text.
        controls[i]->value = -1;
        showParameterValue (*controls[i], byteAt (i));
    }

    repaint();
}

//==============================================================================
void EditorPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    for (auto* control : controls)
    {
        // The broadcaster is identified by its address. The cast brings both sides to the same
        // base type, since that base need not lie at the start of the control object.
        if (static_cast<juce::ChangeBroadcaster*> (control) == source)
        {
            controlChanged (*control);
            return;
        }
    }

    for (auto& graph : envelopes)
    {
        if (static_cast<juce::ChangeBroadcaster*> (graph.get()) == source)
        {
            envelopeChanged (*graph);
            return;
        }
    }
}

void EditorPanel::controlChanged (PuxCont& control)
{
    // Reads requestedValue when it is called, not when it is made, so it shows whatever the
    // control is asking for at that moment.
    const auto show = [this, &control] { showParameterValue (control, control.requestedValue); };

    // ControlRelay gets the change first, and a true result ends the matter. Only the kinds it
    // leaves over, the value menu and the right press, are handled by the panel itself.
    if (ControlRelay::relay (state, control, show))
        return;

    switch (control.changeKind)
    {
        case PuxCont::valueMenuWanted:
            chooseFromValueMenu (control);
            break;

        case PuxCont::rightPress:
            requestZoom (control.section);
            break;

        default:
            break;
    }
}

void EditorPanel::chooseFromValueMenu (PuxCont& control)
{
    // The menu runs a modal loop: the editor may be closed, and this panel deleted, before it
    // returns.
    juce::Component::SafePointer<PuxCont> stillThere (&control);
    const int chosen = ParameterMenu::showValueMenu (control);

    // A negative result means that nothing was chosen. The pointer test has to come before any use
    // of the control or of this panel's members, as both may be gone by now.
    if (chosen < 0 || stillThere == nullptr)
        return;

    // Must be stored before the relay call, because the function passed along takes the value to
    // show from this field.
    control.requestedValue = chosen;
    ControlRelay::relayAsOneGesture (state, control, [this, &control] { showParameterValue (control, control.requestedValue); });
}

void EditorPanel::envelopeChanged (Envel& graph)
{
    int g = 0;

    // Has no end test: the graph must be one of those in envelopes, which holds for the call from
    // changeListenerCallback.
    while (envelopes[(size_t) g].get() != &graph)
        ++g;

    PuxCont* four[4];

    // Collects the controls in attack, decay, sustain, release order; for graph 2 they are
    // controls 66 to 69.
    for (int k = 0; k < 4; ++k)
        four[k] = controls[firstParameterOf (g) + k];

    switch (graph.changeKind)
    {
        // The graph covers part of its section and takes the mouse there, so it reports a zoom
        // wish by this code. Graph and section numbers agree for the first three sections, which
        // makes 100 + g the same request that requestZoom would send.
        case 100:
            if (! isZoomPanel)
            {
                zoomRequest = 100 + g;
                sendChangeMessage();
            }
            break;

        // Opens a gesture on all four parameters, because the graph does not say which of them
        // will change. Code 66 closes the same four, so the two codes have to come in pairs to
        // keep the gestures balanced.
        case 67:
            for (auto* control : four)
                state.beginGesture (control->paramIndex);
            break;

        case 66:
            for (auto* control : four)
                state.endGesture (control->paramIndex);
            break;

        // The graph holds floating-point values, which are cut toward zero here: a decay of 63.9
        // is requested as 63.
        case 1:
            // Each control reports its own new value, which then takes the road of a knob.
            four[0]->requestValue ((int) graph.attack);
            four[1]->requestValue ((int) graph.decay);
            four[2]->requestValue ((int) graph.sustain);
            four[3]->requestValue ((int) graph.release);
            break;

        default:
            break;
    }
}

//==============================================================================
void EditorPanel::requestZoom (int section)
{
    // A zoomed panel cannot be zoomed again, and the program display has no zoomed form. The range
    // test also catches the -1 of controls without a section.
    if (isZoomPanel || section < 0 || section >= sectionCount || section == programDisplaySection)
        return;

    // Set before the message goes out, so that a listener finds it when called. Section 7 is
    // announced as 107.
    zoomRequest = 100 + section;
    sendChangeMessage();
}

int EditorPanel::sectionAt (int x, int y) const
{
    const float px = (float) x;
    const float py = (float) y;

    for (int i = 0; i < sectionCount; ++i)
    {
        const auto box = sectionRectangle (i, scale);

        // Points exactly on an edge do not count as inside, and points in the gaps between boxes
        // give -1. At scale 1, x = 35 misses the filter box while x = 36 can hit it.
        if (box.getX() < px && px < box.getRight() && box.getY() < py && py < box.getBottom())
            return i;
    }

    return -1;
}

juce::Rectangle<float> EditorPanel::sectionRectangle (int section, float s) const
{
    return { (float) sectionX[section] * s, (float) sectionY[section] * s,
             (float) sectionWidth[section] * s, (float) sectionHeight[section] * s };
}

bool EditorPanel::insideShownBox (int x, int y) const
{
    // Uses the enlarged section sizes and the same formula as paintZoomed. The two must agree, or
    // a click on the visible edge of the box would close it.
    const float right = (float) boxX + (float) sectionWidth[shownSection] * zoomScale;
    const float bottom = (float) boxY + (float) sectionHeight[shownSection] * zoomScale;

    return ! ((float) x < (float) boxX || (float) x > right || (float) y < (float) boxY || (float) y > bottom);
}

void EditorPanel::mouseDown (const juce::MouseEvent& event)
{
    if (isZoomPanel)
    {
        // A click on the veil closes the view by hiding the panel; nothing is deleted, and a later
        // showSection can use it again. Clicks inside the box but beside a control do nothing.
        if (! insideShownBox (event.x, event.y))
            setVisible (false);

        return;
    }

    if (! event.mods.isRightButtonDown())
        return;

    const int section = sectionAt (event.x, event.y);

    if (section >= 0)
        requestZoom (section);
}

//==============================================================================
void EditorPanel::enterZoomLayout()
{
    // May run only once per panel, which showSection ensures through isZoomPanel. A second run
    // would add zoomGrowth to every section again and make the boxes larger than intended.
    scale = zoomScale;
    isZoomPanel = true;

    // The veil is translucent: drop any cached picture made while the panel was opaque.
    setOpaque (false);
    setBufferedToImage (false);
    setBufferedToImage (true);

    // Section 0 at (10, 10) is what remains if showSection was called with a number outside the
    // table, as it switches the layout before it tests the range.
    shownSection = 0;
    shownControls.clearQuick();
    boxX = 10;
    boxY = 10;

    lcd->setVisible (false);
    sequencerButton->setVisible (false);

    sectionTitles.set (sequencerSection, sequencerTitle);

    for (int i = 0; i < sectionCount; ++i)
    {
        // Makes room for the shift applied to the controls below. The filter box grows from 562 by
        // 154 to 567 by 159, before zoomScale is applied.
        sectionWidth.set (i, sectionWidth[i] + zoomGrowth);
        sectionHeight.set (i, sectionHeight[i] + zoomGrowth);
    }

    for (int i = 0; i < controlCount; ++i)
    {
        auto& control = *controls[i];
        control.setVisible (false);

        const auto* row = findRow (i);

        // Controls without a table row or section stay invisible and get no zoomed position.
        if (row == nullptr || ! juce::isPositiveAndBelow (control.section, sectionCount))
            continue;

        // Each control keeps its offset in its box, moved a little away from the box's edge.
        const int x = row->x - sectionX[control.section] + 4;
        // Control 20 lies at (42, 205) in the section at (35, 165), so x is 42 - 35 + 4 = 11 and
        // the top is 205 - 16 - 165 + 2 = 26.
        const int top = row->y - labelOffset - sectionY[control.section] + 2;
        zoomedPosition[(size_t) i] = { x, top };
        control.setPosition (x, top + labelOffset);
        control.setScale (zoomScale);

        // Keeps the list in line with shownSection, which starts at 0.
        if (control.section == 0)
            shownControls.add (i);
    }
}

void EditorPanel::showSection (int section, int width)
{
    if (section == programDisplaySection)
        return;

    // The switch has to come first: the code below relies on the enlarged sizes, the zoomed
    // positions and the control scale that it sets.
    if (! isZoomPanel)
        enterZoomLayout();

    if (section < 0 || section >= sectionCount)
        return;

    // The panel stays hidden while its contents are exchanged, and it is not shown again in this
    // method; that is left to the caller.
    setVisible (false);

    shownSection = section;
    boxY = zoomedBoxTop;
    // Centres the box in the given width. With a zoomScale of 2 and a width of 1400, section 0
    // would start at (1400 - 567 * 2) / 2 = 133. A box wider than the given width gets a negative
    // left edge.
    boxX = (int) (((double) width - sectionWidth[section] * (double) zoomScale) * 0.5);

    // The list still names the controls of the previous box here. Clearing it first would leave
    // them visible on top of the new one.
    for (const int i : shownControls)
        controls[i]->setVisible (false);

    for (auto& graph : envelopes)
        graph->setVisible (false);

    shownControls.clearQuick();

    for (int i = 0; i < controlCount; ++i)
    {
        if (controls[i]->section != shownSection)
            continue;

        shownControls.add (i);
        placeZoomedControl (*controls[i]);
        controls[i]->setVisible (true);
    }

    // Only sections 0 to 2 have a graph, and it bears the number of its section. All graphs were
    // hidden above, so at most one is visible.
    if (section < (int) envelopes.size())
        placeZoomedEnvelope (section);

    repaint();
}

void EditorPanel::placeZoomedControl (PuxCont& control)
{
    // Scales the offset within the box and then adds the corner of the box, which is already in
    // screen-sized pixels. Width and height stay as setScale left them in enterZoomLayout.
    const auto at = zoomedPosition[(size_t) control.paramIndex];
    control.setBounds ((int) (zoomScale * (float) at.x + (float) boxX),
                       (int) (zoomScale * (float) at.y + (float) boxY),
                       control.getWidth(), control.getHeight());
}

void EditorPanel::placeZoomedEnvelope (int g)
{
    auto& graph = *envelopes[(size_t) g];
    graph.scale = zoomScale;
    graph.setBounds ((int) (zoomedEnvelopeLeft * zoomScale + (float) boxX),
                     (int) (zoomedEnvelopeTop * zoomScale + (float) boxY),
                     (int) (envelopeWidth * zoomScale), (int) (envelopeHeight * zoomScale));
    graph.updatePath();
    graph.setVisible (true);
}

//==============================================================================
void EditorPanel::paint (juce::Graphics& g)
{
    if (isZoomPanel)
        paintZoomed (g);
    else
        paintPanel (g);
}

void EditorPanel::paintPanel (juce::Graphics& g)
{
    // Covers every pixel, as an opaque component must. The calls after it paint from back to
    // front: tiles, boxes, titles and logos.
    g.fillAll (juce::Colour (panelColour));
    paintBackground (g);
    paintSections (g);
    paintTexts (g);
    paintLogos (g);
}

void EditorPanel::paintBackground (juce::Graphics& g)
{
    // The tile is drawn at half its size, at the same step whatever the scale.
    for (int x = 0; x < getWidth(); x += tileStep)
        for (int y = 0; y < getHeight(); y += tileStep)
            g.drawImage (backgroundTile, x, y, tileStep, tileStep, 0, 0, tileSize, tileSize);
}

void EditorPanel::paintSections (juce::Graphics& g)
{
    const float s = scale;

    g.setColour (juce::Colour (boxColour));

    // All boxes are filled before the first edge is drawn, so no fill can cover the edge of a
    // neighbouring box.
    for (int i = 0; i < sectionCount; ++i)
        g.fillRoundedRectangle (sectionRectangle (i, s), 2.0f * s);

    g.setColour (juce::Colour (boxEdgeColour));

    for (int i = 0; i < sectionCount; ++i)
        g.drawRoundedRectangle (sectionRectangle (i, s), 2.0f * s, s);
}

void EditorPanel::paintTexts (juce::Graphics& g)
{
    const float s = scale;

    g.setFont (boldArial (12.0f * s));
    g.setColour (juce::Colour (captionColour));
    g.drawText (caption, truncated (captionArea, s), juce::Justification::centred, false);

    g.setFont (boldArial (14.0f * s));
    g.setColour (juce::Colours::white);

    for (int i = 0; i < sectionCount; ++i)
    {
        if (sectionTitles[i].isEmpty())
            continue;

        // The y given here is the baseline of the text, not its top, hence the 16 pixels. At scale
        // 1 the AMP title stands on y = 328 + 16 = 344.
        g.drawSingleLineText (sectionTitles[i], (int) ((float) (sectionX[i] + 8) * s),
                              (int) ((float) (sectionY[i] + 16) * s), juce::Justification::left);
    }
}

void EditorPanel::paintLogos (juce::Graphics& g)
{
    const auto model = truncated (modelLogoArea, scale);
    const auto maker = truncated (makerLogoArea, scale);

    // Takes the whole image as source and stretches it to the target area, so the picture's own
    // size does not affect the layout.
    g.drawImage (modelLogo, model.getX(), model.getY(), model.getWidth(), model.getHeight(),
                 0, 0, modelLogo.getWidth(), modelLogo.getHeight());
    g.drawImage (makerLogo, maker.getX(), maker.getY(), maker.getWidth(), maker.getHeight(),
                 0, 0, makerLogo.getWidth(), makerLogo.getHeight());
}

void EditorPanel::paintZoomed (juce::Graphics& g)
{
    // The alpha of 0x77 is 119 of 255, so a little under half of the veil's black is laid over the
    // panel behind it.
    g.fillAll (juce::Colour (veilColour));

    const juce::Rectangle<float> box ((float) boxX, (float) boxY,
                                      (float) sectionWidth[shownSection] * zoomScale,
                                      (float) sectionHeight[shownSection] * zoomScale);

    g.setColour (juce::Colour (boxColour));
    g.fillRoundedRectangle (box, 2.0f * zoomScale);

    g.setColour (juce::Colour (zoomedEdgeColour));
    g.drawRoundedRectangle (box, 2.0f * zoomScale, zoomScale);

    g.setFont (boldArial (14.0f * zoomScale));
    g.setColour (juce::Colours::white);
    g.drawSingleLineText (sectionTitles[shownSection], (int) ((float) boxX + 8.0f * zoomScale),
                          (int) ((float) boxY + 18.0f * zoomScale), juce::Justification::left);
}
