/*
 * Checks the editor panel on a real controller: that its controls, envelope graphs, button and
 * display are built and placed as expected, that values show on them, and that user actions go
 * back as gestures and relayed values. A control or graph reports a change by a queued message;
 * the panel answers by filling the controller's relays, which tests read in place of a host. The
 * edit buffer follows when the host's answer comes back, so a relayed value and a stored byte are
 * checked apart. The same panel class also serves as the zoomed view of one section, covered by
 * the last tests.
 */
#include "core/controller/MidiCntrState.h"
#include "core/model/ParDes.h"
#include "core/plugin/QuorixAudioProcessor.h"
#include "editor/panel/EditorPanel.h"
#include "tests/support/common/ChangeRecorder.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/editor/PictureProbe.h"
#include "tests/support/editor/SyntheticMouse.h"
#include "tests/support/synth/SimulatedMophoX4.h"
#include "tests/support/xserver/XErrorGuard.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>

namespace
{
using Rect = juce::Rectangle<int>;
using Indices = juce::Array<int>;

// Owns a controller and a panel working on it. Both are built anew for each test, so the relays
// start out empty.
class EditorPanelTest : public ::testing::Test
{
protected:
    EditorPanelTest()
    {
        XErrorGuard::install();
        // Has to come before the controller is made, so that whatever it looks for under the
        // user's home is looked for in the temporary one.
        useTemporaryHome();
        state = std::make_unique<MidiCntrState>();
        panel = std::make_unique<EditorPanel> (*state);
    }

    ~EditorPanelTest() override
    {
        panel.reset();
        state.reset();
    }

    // A parameter's index is also its position in the controls array.
    PuxCont& control (int i) { return *panel->controls[i]; }
    // Graph 0 follows controls 28 to 31 and graph 1 controls 36 to 39; graph 2 takes its release
    // from control 69.
    Envel& graph (int g) { return *panel->envelopes[(size_t) g]; }

    // The relays gather indices in the order the panel reported them, so a list shows both which
    // gestures came and how many.
    Indices begun() const { return state->relays.gestureBeginRelay->gestureBegin; }
    Indices ended() const { return state->relays.gestureEndRelay->gestureEnd; }
    Indices relayed() const { return state->relays.parameterRelay->indices; }
    juce::Array<float> relayedValues() const { return state->relays.parameterRelay->values; }

    void clearRelays()
    {
        state->relays.gestureBeginRelay->gestureBegin.clear();
        state->relays.gestureEndRelay->gestureEnd.clear();
        state->relays.parameterRelay->indices.clear();
        state->relays.parameterRelay->values.clear();
    }

    /** The panel's reaction to a control's report, as the change message would bring it. */
    void report (int index, int kind, int requested)
    {
        // Sets the two fields the panel reads from a reporting control, then calls the listener
        // directly, so no message has to be delivered first.
        control (index).changeKind = kind;
        control (index).requestedValue = requested;
        panel->changeListenerCallback (&control (index));
    }

    /** Loads a record into the edit buffer the way a dump from the synthesizer does. */
    void receiveEditBuffer (const std::vector<juce::uint8>& record)
    {
        const auto dump = SimulatedMophoX4::editBufferDump (record);
        state->handleSysEx (juce::Array<juce::uint8> (dump.data(), (int) dump.size()));
    }

    std::unique_ptr<MidiCntrState> state;
    std::unique_ptr<EditorPanel> panel;
};

// False on a machine without a screen, where a popup menu has nowhere to open.
bool hasDisplay()
{
    return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty();
}

//==============================================================================
// The control table.

struct RowSample
{
    int index;
    const char* label;
    Rect bounds;
    // The limits are those of the control on the panel; the controller keeps its own maximum,
    // which can be larger. A section of -1 means that the control belongs to none.
    int minValue, maxValue, style, displayCode, section;
};

std::ostream& operator<< (std::ostream& out, const RowSample& row)
{
    return out << "control " << row.index;
}

class EditorPanelRow : public EditorPanelTest, public ::testing::WithParamInterface<RowSample> {};

TEST_P (EditorPanelRow, ControlIsConfiguredFromItsRow)
{
    const auto& row = GetParam();
    const auto& c = control (row.index);

    EXPECT_EQ (c.paramIndex, row.index);
    EXPECT_EQ (c.label, juce::String (row.label));
    EXPECT_EQ (c.getBounds(), row.bounds);
    EXPECT_EQ (c.minValue, row.minValue);
    EXPECT_EQ (c.maxValue, row.maxValue);
    EXPECT_EQ (c.style, row.style);
    EXPECT_EQ (c.displayCode, row.displayCode);
    EXPECT_EQ (c.section, row.section);
}

// Rows 107, 108 and 110 are fully configured but parked at y -2016, far above the panel. There
// they can hold values and texts without being seen.
INSTANTIATE_TEST_SUITE_P (Samples, EditorPanelRow, ::testing::Values (
    RowSample { 0, "Osc 1 Freq", { 42, 26, 65, 64 }, 0, 120, 3, 778, 7 },
    RowSample { 12, "Sync Osc 2->1", { 155, 4, 105, 20 }, 0, 1, 1, 333, 7 },
    RowSample { 15, "Pitch Bend Range", { 1039, 117, 110, 32 }, 0, 12, 0, 93, 6 },
    RowSample { 24, "4 Pole", { 42, 258, 65, 45 }, 0, 1, 101, 333, 0 },
    RowSample { 25, "Amount", { 172, 189, 65, 64 }, 0, 254, 3, 555, 0 },
    RowSample { 40, "Pan Spread", { 457, 416, 65, 64 }, 0, 127, 3, 222, -1 },
    RowSample { 46, "Sync", { 660, 493, 66, 20 }, 0, 1, 1, 333, 5 },
    RowSample { 71, "Mod Source", { 620, 188, 115, 32 }, 0, 20, 0, 65, 3 },
    RowSample { 84, "Mod Wheel Destination", { 830, 196, 115, 32 }, 0, 47, 0, 400, 4 },
    RowSample { 96, "", { 1102, 198, 45, 32 }, 0, 127, 0, 111, 8 },
    RowSample { 98, "Play Sw Mode", { 1051, 259, 95, 32 }, 0, 1, 0, 113, 8 },
    RowSample { 101, "Tempo", { 1062, 11, 65, 64 }, 30, 250, 3, 444, 6 },
    RowSample { 104, "", { 912, 116, 28, 16 }, 0, 1, 1, 333, 6 },
    RowSample { 105, "Sequencer Trigger", { 917, 76, 110, 32 }, 0, 4, 0, 94, 6 },
    RowSample { 107, "Sequence 1 Dest", { 1174, -2016, 110, 32 }, 0, 47, 0, 400, -1 },
    RowSample { 108, "Sequence 2 Dest", { 1174, -2016, 110, 32 }, 0, 48, 0, 4008, -1 },
    RowSample { 110, "Sequence 4 Dest", { 1174, -2016, 110, 32 }, 0, 48, 0, 4010, -1 }));

TEST_F (EditorPanelTest, OneControlPerParameterWithSectionsAndVisibility)
{
    // An assertion, because the loop below would index past the array if there were fewer
    // controls.
    ASSERT_EQ (panel->controls.size(), 115);
    EXPECT_EQ (panel->getBounds(), Rect (0, 0, 1191, 700));

    // The members of each section, as ranges of parameter indices.
    const std::vector<std::vector<std::pair<int, int>>> members {
        { { 20, 31 } }, { { 32, 39 }, { 41, 41 } }, { { 62, 70 } }, { { 71, 82 } }, { { 83, 92 } },
        { { 42, 61 } }, { { 15, 15 }, { 101, 106 } }, { { 0, 14 }, { 16, 19 } }, { { 96, 98 } }, { { 93, 95 } } };

    // Eleven controls belong to no section, and these are the same eleven; the other 104 must be
    // seen. Control 40 has an area inside the panel, so its visibility flag is what hides it.
    std::set<int> unshown { 40, 99, 100, 107, 108, 109, 110, 111, 112, 113, 114 };
    std::set<int> unconfigured { 99, 100, 111, 112, 113, 114 };

    for (int i = 0; i < 115; ++i)
    {
        const auto& c = control (i);
        EXPECT_EQ (c.paramIndex, i);
        EXPECT_EQ (c.getParentComponent(), panel.get());

        int expectedSection = -1;

        for (int s = 0; s < (int) members.size(); ++s)
            for (const auto& range : members[(size_t) s])
                if (i >= range.first && i <= range.second)
                    expectedSection = s;

        EXPECT_EQ (c.section, expectedSection) << "control " << i;

        // Seen on the panel: visible with an area inside the panel.
        const bool seen = c.isVisible() && ! c.getBounds().isEmpty() && panel->getLocalBounds().intersects (c.getBounds());
        EXPECT_EQ (seen, unshown.count (i) == 0) << "control " << i;

        if (unconfigured.count (i) != 0)
        {
            EXPECT_TRUE (c.getBounds().isEmpty()) << "control " << i;
            EXPECT_EQ (c.displayCode, 0) << "control " << i;
            EXPECT_TRUE (c.label.isEmpty()) << "control " << i;
        }
    }
}

TEST_F (EditorPanelTest, EveryControlLiesInsideItsSectionBox)
{
    // Sections 0 to 9 have controls; number 10, the eleventh box, is the program display's.
    EXPECT_EQ (panel->sectionCount, 11);

    for (auto* c : panel->controls)
    {
        // Section -1 has no box, and using it as an index would read before the start of the
        // arrays.
        if (c->section < 0)
            continue;

        const int s = c->section;
        const Rect box (panel->sectionX[s], panel->sectionY[s], panel->sectionWidth[s], panel->sectionHeight[s]);
        EXPECT_TRUE (box.contains (c->getBounds())) << "control " << c->paramIndex << " in section " << s;
    }
}

TEST_F (EditorPanelTest, ChildrenAndTheirPlaces)
{
    for (int g = 0; g < 3; ++g)
    {
        EXPECT_EQ (graph (g).graphIndex, g);
        EXPECT_TRUE (graph (g).isVisible());
    }

    EXPECT_EQ (graph (0).getBounds(), Rect (362, 170, 226, 82));
    EXPECT_EQ (graph (1).getBounds(), Rect (362, 333, 226, 82));
    EXPECT_EQ (graph (2).getBounds(), Rect (362, 496, 226, 82));

    EXPECT_EQ (panel->sequencerButton->text, "SEQUENCER");
    EXPECT_EQ (panel->sequencerButton->buttonId, 98);
    EXPECT_EQ (panel->sequencerButton->style, PuxBut::flatStyle);
    // The place straight after construction; EditorPanelScale expects x 932 once setScale (1.0f)
    // has run.
    EXPECT_EQ (panel->sequencerButton->getBounds(), Rect (910, 20, 96, 24));
    EXPECT_EQ (panel->lcd->getBounds(), Rect (696, 90, 180, 43));
    EXPECT_TRUE (panel->lcd->isVisible());

    // Later children lie on top: controls, graphs, button, display.
    const int graphOrder = panel->getIndexOfChildComponent (&graph (0));
    // Comparing neighbours is enough: the last control lies below the first graph, the last graph
    // below the button, and the button below the display.
    EXPECT_GT (graphOrder, panel->getIndexOfChildComponent (&control (114)));
    EXPECT_GT (panel->getIndexOfChildComponent (panel->sequencerButton.get()), panel->getIndexOfChildComponent (&graph (2)));
    EXPECT_GT (panel->getIndexOfChildComponent (panel->lcd.get()), panel->getIndexOfChildComponent (panel->sequencerButton.get()));
}

TEST_F (EditorPanelTest, DisplayCodesGoToTheControllerForTheHostTexts)
{
    EXPECT_EQ (state->tables.displayCode[2], 0);
    // Index 120 is past the panel's 115 controls, so its code has to survive the copy unchanged.
    EXPECT_EQ (state->tables.displayCode[120], 567);

    panel->copyDisplayCodes (*state);

    for (int i = 0; i < 115; ++i)
        EXPECT_EQ (state->tables.displayCode[i], control (i).displayCode) << "parameter " << i;

    EXPECT_EQ (state->tables.displayCode[2], 2);
    EXPECT_EQ (state->tables.displayCode[108], 4008);
    EXPECT_EQ (state->tables.displayCode[99], 0);
    EXPECT_EQ (state->tables.displayCode[115], 0);
    EXPECT_EQ (state->tables.displayCode[120], 567);

    // The host's text for a parameter is then the panel's.
    panel->showParameterValue (25, 100);
    EXPECT_EQ (ParDes::valueText (state->tables.displayCode[25], 100), control (25).text);
    // Control 25 runs from 0 to 254 and its text gives the distance from the middle: 100 - 127 =
    // -27.
    EXPECT_EQ (control (25).text, "-27");
}

//==============================================================================
// Showing values.

TEST_F (EditorPanelTest, ParameterValueShowsOnTheControlAndItsGraph)
{
    panel->showParameterValue (30, 77);
    EXPECT_EQ (control (30).value, 77);
    EXPECT_EQ (control (30).text, "77");
    EXPECT_EQ (graph (0).sustain, 77.0f);
    // The graph's base line is at y 70. Since y grows downwards, a higher sustain takes the corner
    // to a smaller y.
    EXPECT_NEAR (graph (0).getCorner (2).y, 70.0f - 77.0f * Envel::pixelsPerUnit, 0.01f);

    panel->showParameterValue (36, 12);
    panel->showParameterValue (69, 99);
    EXPECT_EQ (graph (1).attack, 12.0f);
    EXPECT_EQ (graph (2).release, 99.0f);

    // A byte beyond the range puts the knob and the graph at their end; the text tells the byte.
    panel->showParameterValue (28, 200);
    EXPECT_EQ (control (28).value, 127);
    EXPECT_EQ (control (28).text, "200");
    EXPECT_EQ (graph (0).attack, 127.0f);
    // Corners are in design units. Multiplied by the scale, corner 4 must still fall within the
    // component even with the attack at its end.
    EXPECT_LE (graph (0).getCorner (4).x * graph (0).scale, (float) graph (0).getWidth());

    // Value 60 is five octaves of 12 semitones above 0, which this display code writes as C5.
    panel->showParameterValue (0, 60);
    EXPECT_EQ (control (0).text, "C5");
    panel->showParameterValue (108, 48);
    EXPECT_EQ (control (108).text, "Sequencer 1 Slew");
    // Below its range the control stops at its minimum, 30.
    panel->showParameterValue (101, 0);
    EXPECT_EQ (control (101).value, 30);
}

TEST_F (EditorPanelTest, UnconfiguredControlsStayInert)
{
    // A value for an unconfigured control must not leak into a graph or into control 0, so these
    // are compared as well.
    const float before[] = { graph (0).attack, graph (1).attack, graph (2).attack };

    for (const int i : { 99, 100, 111, 112, 113, 114 })
    {
        panel->showParameterValue (i, 90);
        EXPECT_EQ (control (i).value, 0) << "control " << i;
    }

    EXPECT_EQ (graph (0).attack, before[0]);
    EXPECT_EQ (graph (1).attack, before[1]);
    EXPECT_EQ (graph (2).attack, before[2]);
    EXPECT_EQ (control (0).value, 0);

    // Indices outside the panel are ignored.
    panel->showParameterValue (115, 5);
    panel->showParameterValue (-1, 5);
}

TEST_F (EditorPanelTest, RefreshShowsTheReloadedEditBuffer)
{
    std::vector<juce::uint8> record (256);

    // Scatters the bytes over 0 to 255 so that some overrun their control. Byte 15 is 15 * 37 + 11
    // = 566, stored as 54; control 15 stops at 12 while its text is made from 54.
    for (int i = 0; i < 256; ++i)
        record[(size_t) i] = (juce::uint8) ((i * 37 + 11) & 0xff);

    // An equal value whose text went stale must be redrawn with its text.
    panel->showParameterValue (3, record[3]);
    control (3).text = "stale";

    receiveEditBuffer (record);
    // Makes sure the dump arrived, so that a failure further down points to the refresh and not to
    // the loading.
    ASSERT_EQ (state->bankSet.workingBank->getEditBufferByte (3), record[3]);
    panel->refreshAll();

    // A byte beyond a control's range moves the control to its end but keeps its own text, so
    // the panel never claims a value the synthesizer does not hold.
    for (int i = 0; i < 115; ++i)
    {
        const auto& c = control (i);
        const int byte = record[(size_t) i];
        EXPECT_EQ (c.value, juce::jlimit (c.minValue, c.maxValue, byte)) << "control " << i;
        EXPECT_EQ (c.text, ParDes::valueText (c.displayCode, byte)) << "control " << i;
    }

    // Graphs follow the limited value of their control, not the raw byte.
    EXPECT_EQ (graph (0).attack, (float) control (28).value);
    EXPECT_EQ (graph (1).decay, (float) control (37).value);
    EXPECT_EQ (graph (2).release, (float) control (69).value);

    // Showing is not editing: nothing went to the host.
    EXPECT_TRUE (relayed().isEmpty());
    EXPECT_TRUE (begun().isEmpty());
}

//==============================================================================
// Edits going to the controller.

struct KindRow
{
    int index;
    int kind;
    int requested;
    // Indices whose gesture should begin; an empty list here or in ends means that no such report
    // is expected.
    Indices begins;
    int shownValue;   // -1: the value stays
    Indices ends;
};

std::ostream& operator<< (std::ostream& out, const KindRow& row)
{
    return out << "control " << row.index << " kind " << row.kind;
}

class EditorPanelKind : public EditorPanelTest, public ::testing::WithParamInterface<KindRow> {};

TEST_P (EditorPanelKind, ReportBecomesGestureAndRelayedValue)
{
    const auto& row = GetParam();
    // Gives a known start. The value is then read back rather than assumed, because control 101
    // lifts 1 to its minimum of 30.
    panel->showParameterValue (row.index, 1);
    const int before = control (row.index).value;
    const int byteBefore = state->bankSet.workingBank->getEditBufferByte (row.index);
    state->takeEvents();

    report (row.index, row.kind, row.requested);

    EXPECT_EQ (begun(), row.begins);
    EXPECT_EQ (ended(), row.ends);

    // Kinds that carry no value stop here, after showing that neither the control nor the relay
    // took the requested number.
    if (row.shownValue < 0)
    {
        EXPECT_EQ (control (row.index).value, before);
        EXPECT_TRUE (relayed().isEmpty());
        return;
    }

    const auto& c = control (row.index);
    EXPECT_EQ (c.value, row.shownValue);
    EXPECT_EQ (c.text, ParDes::valueText (c.displayCode, row.shownValue));
    EXPECT_EQ (relayed(), Indices ({ row.index }));
    ASSERT_EQ (relayedValues().size(), 1);
    // A host works with values from 0 to 1: the shown value is divided by the controller's
    // maximum, with no minimum taken off first.
    EXPECT_FLOAT_EQ (relayedValues()[0], (float) row.shownValue / (float) state->tables.maximum[row.index]);

    // The panel leaves the edit buffer and the events to the host's answer.
    EXPECT_EQ (state->bankSet.workingBank->getEditBufferByte (row.index), byteBefore);
    EXPECT_TRUE (state->takeEvents().isEmpty());
}

// Kind 1 relays a value without touching the gesture, 64 begins one and relays, 65 does begin,
// value and end at once, 66 ends and 67 begins. Kind 5 has no meaning to the panel and is ignored.
INSTANTIATE_TEST_SUITE_P (Kinds, EditorPanelKind, ::testing::Values (
    KindRow { 20, 1, 100, {}, 100, {} },
    KindRow { 24, 64, 0, { 24 }, 0, {} },          // the release's timer ends it
    KindRow { 13, 65, 2, { 13 }, 2, { 13 } },
    KindRow { 101, 65, 31, { 101 }, 31, { 101 } },
    KindRow { 20, 66, 9, {}, -1, { 20 } },
    KindRow { 20, 67, 9, { 20 }, -1, {} },
    KindRow { 20, 5, 9, {}, -1, {} }));

TEST_F (EditorPanelTest, KnobDragIsOneGestureAtTheController)
{
    panel->showParameterValue (21, 64);
    auto& knob = control (21);

    SyntheticMouse::press (knob, 30, 30);
    ChangeRecorder::deliver();
    EXPECT_EQ (begun(), Indices ({ 21 }));

    // Movement to the right and upwards adds up from the press at (30, 30). At (40, 20) that makes
    // 10 + 10, so 64 becomes 84.
    SyntheticMouse::drag (knob, 33, 28);
    ChangeRecorder::deliver();
    SyntheticMouse::drag (knob, 40, 20);
    ChangeRecorder::deliver();

    EXPECT_EQ (relayed(), Indices ({ 21, 21 }));
    EXPECT_FLOAT_EQ (relayedValues()[1], 84.0f / 127.0f);
    EXPECT_EQ (knob.value, 84);
    EXPECT_EQ (knob.text, "84");
    EXPECT_TRUE (ended().isEmpty());

    SyntheticMouse::release (knob, 40, 20);
    // The gesture ends when the timer behind the release fires. Calling the callback by hand
    // spares the wait, and stopping the timer first keeps it from firing as well.
    knob.stopTimer();
    knob.timerCallback();
    ChangeRecorder::deliver();

    EXPECT_EQ (begun(), Indices ({ 21 }));
    EXPECT_EQ (ended(), Indices ({ 21 }));
}

TEST_F (EditorPanelTest, HostSeesOneGestureAndTheEditBufferFollows)
{
    // The fixture's panel works on a controller without a processor; this test needs one whose
    // relays lead to a real one.
    panel.reset();
    auto processor = std::make_unique<QuorixAudioProcessor>();
    auto& controller = processor->state;
    // Declared after the processor and therefore destroyed before it, since it works on the
    // processor's controller.
    EditorPanel onProcessor (controller);
    onProcessor.showParameterValue (20, 10);

    // Writes down the order of the calls as text. The value is left out here and checked at the
    // edit buffer instead.
    struct HostLog : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { entries.push_back ("value " + std::to_string (index)); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { entries.push_back ("begin " + std::to_string (index)); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { entries.push_back ("end " + std::to_string (index)); }
        std::vector<std::string> entries;
    } log;

    processor->addListener (&log);
    auto& knob = *onProcessor.controls[20];

    SyntheticMouse::press (knob, 30, 30);
    ChangeRecorder::deliver();
    SyntheticMouse::drag (knob, 35, 30);
    ChangeRecorder::deliver();
    SyntheticMouse::release (knob, 35, 30);
    knob.stopTimer();
    knob.timerCallback();

    // Waits for the three expected calls and then a little longer, so that a surplus one would
    // turn up in the comparison.
    ASSERT_TRUE (pumpMessagesUntil ([&log] { return log.entries.size() >= 3; }));
    pumpMessagesFor (50);
    EXPECT_EQ (log.entries, (std::vector<std::string> { "begin 20", "value 20", "end 20" }));
    // Five to the right of a start at 10 gives 15. The panel does not write this byte; it changes
    // through the processor's answer.
    EXPECT_EQ (controller.bankSet.workingBank->getEditBufferByte (20), 15);

    const auto events = controller.takeEvents();
    // The event packs parameter and value into one number: the index sits eight bits up, 20 * 256
    // = 5120, and 15 is added below it.
    EXPECT_TRUE (events.contains (MidiCode::eventParameter + (20u << 8) + 15u));

    processor->removeListener (&log);
}

// A wheel step has no press and no release, so begin, value and end must all come from the single
// event; otherwise the host would be left with an open gesture.
TEST_F (EditorPanelTest, WheelStepOnAKnobIsACompleteGesture)
{
    panel->showParameterValue (3, 50);
    SyntheticMouse::wheel (control (3), 1.0f);
    ChangeRecorder::deliver();

    EXPECT_EQ (begun(), Indices ({ 3 }));
    EXPECT_EQ (relayed(), Indices ({ 3 }));
    EXPECT_EQ (ended(), Indices ({ 3 }));
    EXPECT_EQ (control (3).value, 51);
}

//==============================================================================
// Envelope graphs.

TEST_F (EditorPanelTest, DraggingAGraphHandleMovesItsControlsThroughTheirOwnReports)
{
    for (const int i : { 28, 29, 30, 31 })
        panel->showParameterValue (i, 30);

    auto& filterGraph = graph (0);
    const auto peak = filterGraph.getCorner (1);

    // Corner 1 is the peak. The press opens a gesture for all four controls before it is known
    // which of them will move.
    SyntheticMouse::press (filterGraph, peak.x, peak.y);
    ChangeRecorder::deliver();
    EXPECT_EQ (begun(), Indices ({ 28, 29, 30, 31 }));

    SyntheticMouse::drag (filterGraph, peak.x + 15.0f, peak.y);
    ChangeRecorder::deliver();   // the graph's report
    ChangeRecorder::deliver();   // the control's own report

    // The 15 pixels to the right are worth 10 units of attack, from 30 to 40.
    EXPECT_EQ (filterGraph.attack, 40.0f);
    EXPECT_EQ (control (28).value, 40);
    EXPECT_EQ (control (28).text, "40");
    EXPECT_EQ (relayed(), Indices ({ 28 }));   // the others did not move
    EXPECT_FLOAT_EQ (relayedValues()[0], 40.0f / 127.0f);

    SyntheticMouse::release (filterGraph, peak.x + 15.0f, peak.y);
    filterGraph.stopTimer();
    filterGraph.timerCallback();
    ChangeRecorder::deliver();
    // The ends match the begins, including those of the three controls that did not move.
    EXPECT_EQ (ended(), Indices ({ 28, 29, 30, 31 }));
}

TEST_F (EditorPanelTest, GraphValuesReachTheControlsAsWholeNumbers)
{
    auto& ampGraph = graph (1);
    ampGraph.attack = 10.9f;
    ampGraph.decay = 20.2f;
    ampGraph.sustain = 126.99f;
    ampGraph.release = 0.5f;
    ampGraph.changeKind = 1;
    panel->changeListenerCallback (&ampGraph);
    ChangeRecorder::deliver();

    // Fractions are cut, not rounded: 10.9 becomes 10 and 126.99 becomes 126.
    EXPECT_EQ (control (36).value, 10);
    EXPECT_EQ (control (37).value, 20);
    EXPECT_EQ (control (38).value, 126);
    EXPECT_EQ (control (39).value, 0);
    // The control's whole number comes back to the graph, so the two agree afterwards.
    EXPECT_EQ (ampGraph.attack, 10.0f);
    // Release was already 0 on its control: no report, no relay.
    EXPECT_EQ (relayed(), Indices ({ 36, 37, 38 }));
}

//==============================================================================
// Value menus (they need a display).

class EditorPanelMenu : public EditorPanelTest
{
protected:
    // Skipping in SetUp keeps the test body from running. Otherwise the panel is put in a window
    // on the desktop, so that its menus have a place to open.
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "no display to show a menu on";

        window.setBounds (0, 0, 1191, 700);
        window.addToDesktop (0);
        window.addAndMakeVisible (*panel);
    }

    void TearDown() override
    {
        // The window belongs to this class and is destroyed before the base fixture deletes the
        // panel, so the panel is taken out first.
        window.removeAllChildren();
    }

    /** Keys for whichever menu is modal when the message arrives. */
    static void pressKeysInMenu (std::vector<int> keyCodes)
    {
        // Queued before the menu is asked for and run later by the message loop, when the menu is
        // up. The key codes are captured by copy because this function has returned by then.
        juce::MessageManager::callAsync ([keyCodes]
        {
            // Turns null when a key closes and deletes the menu, so that leftover keys are dropped
            // instead of reaching a dead window.
            juce::Component::SafePointer<juce::Component> menuWindow (juce::Component::getCurrentlyModalComponent());

            for (auto keyCode : keyCodes)
                if (menuWindow != nullptr)
                    menuWindow->keyPressed (juce::KeyPress (keyCode));
        });
    }

    /** Until the menu has closed and the choice, if any, has arrived. */
    static void settleMenu()
    {
        // The choice can arrive after the window has stopped being modal, hence the extra 50 ms.
        pumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
        pumpMessagesFor (50);
    }

    juce::Component window;
};

TEST_F (EditorPanelMenu, ChosenValueIsOneCompleteGesture)
{
    panel->showParameterValue (43, 0);
    const auto down = juce::KeyPress::downKey;
    // The first Down lands on the first item, value 0, so three of them reach value 2. The keys
    // must be queued before the report of kind 99 opens the menu.
    pressKeysInMenu ({ down, down, down, juce::KeyPress::returnKey });
    report (43, 99, 0);
    settleMenu();

    EXPECT_EQ (control (43).value, 2);
    EXPECT_EQ (control (43).requestedValue, 2);
    EXPECT_EQ (control (43).text, ParDes::valueText (38, 2));
    EXPECT_EQ (begun(), Indices ({ 43 }));
    EXPECT_EQ (relayed(), Indices ({ 43 }));
    EXPECT_EQ (ended(), Indices ({ 43 }));
}

TEST_F (EditorPanelMenu, NarrowRangeMenuEndsAtTheControlsMaximum)
{
    // The controller allows 22 for a modulation source; the panel's menu stops at 20.
    ASSERT_GT (state->tables.maximum[71], 20);
    // Up in a newly opened menu goes to its last item, so Return picks the highest value on offer.
    pressKeysInMenu ({ juce::KeyPress::upKey, juce::KeyPress::returnKey });
    report (71, 99, 0);
    settleMenu();

    EXPECT_EQ (control (71).value, 20);
    EXPECT_FLOAT_EQ (relayedValues()[0], 20.0f / (float) state->tables.maximum[71]);
}

TEST_F (EditorPanelMenu, DismissedMenuChangesAndSendsNothing)
{
    panel->showParameterValue (45, 7);
    pressKeysInMenu ({ juce::KeyPress::escapeKey });
    report (45, 99, 0);
    settleMenu();

    EXPECT_EQ (control (45).value, 7);
    // A menu that is closed without a choice must not even begin a gesture.
    EXPECT_TRUE (begun().isEmpty());
    EXPECT_TRUE (relayed().isEmpty());
    EXPECT_TRUE (ended().isEmpty());
}

//==============================================================================
// Zoom requests on the main panel.

struct PressRow
{
    float scale;
    int x;
    int y;
    int request;   // 0: none
};

std::ostream& operator<< (std::ostream& out, const PressRow& row)
{
    return out << "scale " << row.scale << " at (" << row.x << ", " << row.y << ")";
}

class EditorPanelRightPress : public EditorPanelTest, public ::testing::WithParamInterface<PressRow> {};

TEST_P (EditorPanelRightPress, BackgroundRightPressAsksForItsSection)
{
    const auto& row = GetParam();
    panel->setScale (row.scale);
    ChangeRecorder requests (*panel, [this] { return panel->zoomRequest; });

    SyntheticMouse::press (*panel, (float) row.x, (float) row.y, SyntheticMouse::right);
    const auto seen = requests.take();

    if (row.request == 0)
        EXPECT_TRUE (seen.empty());
    else
        EXPECT_EQ (seen, std::vector<int> ({ row.request }));
}

// A request is 100 plus the section. At scale 0.5 the point (450, 200) stands for (900, 400) in
// section 4, hence 104; at 1.2 the point (1300, 200) is about (1083, 167) in section 8. A point
// exactly on a box's left or top edge does not count as inside.
INSTANTIATE_TEST_SUITE_P (Points, EditorPanelRightPress, ::testing::Values (
    PressRow { 1.0f, 100, 150, 107 },
    PressRow { 1.0f, 680, 150, 0 },      // the program display's box
    PressRow { 1.0f, 35, 100, 0 },       // on the edge
    PressRow { 1.0f, 36, 100, 107 },
    PressRow { 1.0f, 40, 165, 0 },       // on the filter box's top edge
    PressRow { 1.0f, 40, 166, 100 },
    PressRow { 1.0f, 1100, 600, 105 },
    PressRow { 1.0f, 10, 10, 0 },        // outside every box
    PressRow { 0.5f, 20, 30, 107 },
    PressRow { 0.5f, 450, 200, 104 },
    PressRow { 1.2f, 1300, 200, 108 }));

TEST_F (EditorPanelTest, LeftPressOnTheBackgroundAsksNothing)
{
    ChangeRecorder requests (*panel);
    SyntheticMouse::press (*panel, 100, 150);
    EXPECT_TRUE (requests.take().empty());
}

TEST_F (EditorPanelTest, RightPressesOnChildrenAskForTheirSection)
{
    ChangeRecorder requests (*panel, [this] { return panel->zoomRequest; });

    SyntheticMouse::press (graph (1), 20, 20, SyntheticMouse::right);
    ChangeRecorder::deliver();
    EXPECT_EQ (requests.take(), std::vector<int> ({ 101 }));

    SyntheticMouse::press (control (0), 20, 20, SyntheticMouse::right);
    ChangeRecorder::deliver();
    EXPECT_EQ (requests.take(), std::vector<int> ({ 107 }));

    // Pan spread belongs to no section.
    SyntheticMouse::press (control (40), 20, 20, SyntheticMouse::right);
    ChangeRecorder::deliver();
    EXPECT_TRUE (requests.take().empty());

    // Number 10 is the display's box, and -1 and 11 lie outside the eleven sections; none of the
    // three leads to a request.
    panel->requestZoom (10);
    panel->requestZoom (-1);
    panel->requestZoom (11);
    EXPECT_TRUE (requests.take().empty());
    EXPECT_TRUE (relayed().isEmpty());
}

//==============================================================================
// Scaling.

struct ScaleRow
{
    float scale;
    Rect button;
    Rect display;
    Rect filterGraph;
    Rect firstKnob;
    Rect tempo;
};

std::ostream& operator<< (std::ostream& out, const ScaleRow& row)
{
    return out << "scale " << row.scale;
}

class EditorPanelScale : public EditorPanelTest, public ::testing::WithParamInterface<ScaleRow> {};

TEST_P (EditorPanelScale, ChildrenAreLaidOutForTheScale)
{
    const auto& row = GetParam();
    panel->setScale (row.scale);

    EXPECT_FLOAT_EQ (panel->scale, row.scale);
    EXPECT_EQ (panel->sequencerButton->getBounds(), row.button);
    EXPECT_FLOAT_EQ (panel->sequencerButton->fontHeight, 12.0f * row.scale);
    EXPECT_EQ (panel->lcd->getBounds(), row.display);
    EXPECT_FLOAT_EQ (panel->lcd->scale, row.scale);
    EXPECT_EQ (graph (0).getBounds(), row.filterGraph);
    EXPECT_FLOAT_EQ (graph (2).scale, row.scale);
    EXPECT_EQ (control (0).getBounds(), row.firstKnob);
    EXPECT_EQ (control (101).getBounds(), row.tempo);

    for (auto* c : panel->controls)
        EXPECT_FLOAT_EQ (c->scale, row.scale);
}

// Positions and sizes are cut to whole pixels one by one. At 0.38 the button's y is 20 * 0.38 =
// 7.6, so 7, and its width 96 * 0.38 = 36.48, so 36.
INSTANTIATE_TEST_SUITE_P (EditorZooms, EditorPanelScale, ::testing::Values (
    ScaleRow { 1.0f, { 932, 20, 96, 24 }, { 696, 90, 180, 43 }, { 362, 170, 226, 82 }, { 42, 26, 65, 64 }, { 1062, 11, 65, 64 } },
    ScaleRow { 0.5f, { 466, 10, 48, 12 }, { 348, 45, 90, 21 }, { 181, 85, 113, 41 }, { 21, 13, 32, 32 }, { 531, 5, 32, 32 } },
    ScaleRow { 0.38f, { 354, 7, 36, 9 }, { 264, 34, 68, 16 }, { 137, 64, 85, 31 }, { 15, 9, 24, 24 }, { 403, 4, 24, 24 } },
    ScaleRow { 1.2f, { 1118, 24, 115, 28 }, { 835, 108, 216, 51 }, { 434, 204, 271, 98 }, { 50, 31, 78, 76 }, { 1274, 13, 78, 76 } }));

TEST_F (EditorPanelTest, PaintingDrawsTheBoxesAtEveryScale)
{
    const juce::Colour box (0xff303030);

    // Inside the modulators box, left of its controls.
    EXPECT_EQ (PictureProbe::render (*panel).getPixelAt (612, 478), box);

    // The size is set apart from the scale, as half of 1191 by 700 rounded up. The probed point
    // halves with it, from (612, 478) to (306, 239).
    panel->setScale (0.5f);
    panel->setSize (596, 350);
    EXPECT_EQ (PictureProbe::render (*panel).getPixelAt (306, 239), box);
}

//==============================================================================
// The zoom panel.

class EditorPanelZoom : public EditorPanelTest
{
protected:
    // Turns the fixture's panel into the zoom panel of one section for a width of 1191, then makes
    // it visible as a step of its own.
    void show (int section)
    {
        panel->showSection (section, 1191);
        panel->setVisible (true);
    }
};

TEST_F (EditorPanelZoom, FilterSectionIsCentredWithItsGraph)
{
    show (0);

    EXPECT_TRUE (panel->isZoomPanel);
    EXPECT_FLOAT_EQ (panel->scale, 1.5f);
    EXPECT_FALSE (panel->isOpaque());
    EXPECT_EQ (panel->shownSection, 0);
    // The box is 567 * 1.5 = 850.5 wide, taken as 851. The 340 left over in 1191 are split evenly,
    // which puts its left edge at 170.
    EXPECT_EQ (panel->boxX, 170);
    EXPECT_EQ (panel->boxY, 100);
    EXPECT_EQ (panel->sectionWidth[0], 567);
    EXPECT_EQ (panel->sectionHeight[0], 159);
    EXPECT_EQ (panel->shownControls, Indices ({ 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31 }));

    EXPECT_EQ (graph (0).getBounds(), Rect (665, 106, 339, 123));
    EXPECT_FLOAT_EQ (graph (0).scale, 1.5f);
    EXPECT_TRUE (graph (0).isVisible());
    EXPECT_FALSE (graph (1).isVisible());
    EXPECT_FALSE (panel->lcd->isVisible());
    EXPECT_FALSE (panel->sequencerButton->isVisible());

    // Frequency keeps its place in the box, 4 right and 2 down, enlarged.
    EXPECT_EQ (control (20).getBounds(), Rect (186, 139, 97, 96));

    const Rect box (170, 100, 851, 239);
    for (int i = 0; i < 115; ++i)
    {
        // Controls of other sections remain children of the panel but are hidden.
        EXPECT_EQ (control (i).isVisible(), panel->shownControls.contains (i)) << "control " << i;

        if (control (i).isVisible())
        {
            EXPECT_TRUE (box.contains (control (i).getBounds())) << "control " << i;
        }
    }
}

struct OutsideRow
{
    int x;
    int y;
    bool hides;
};

std::ostream& operator<< (std::ostream& out, const OutsideRow& row)
{
    return out << "(" << row.x << ", " << row.y << ")";
}

class EditorPanelZoomPress : public EditorPanelZoom, public ::testing::WithParamInterface<OutsideRow> {};

TEST_P (EditorPanelZoomPress, PressOutsideTheBoxHidesThePanel)
{
    const auto& row = GetParam();
    show (0);
    ChangeRecorder requests (*panel);

    // On the main panel a right press can ask for a zoom; here it may hide the panel but must ask
    // for nothing.
    SyntheticMouse::press (*panel, (float) row.x, (float) row.y, SyntheticMouse::right);
    EXPECT_EQ (panel->isVisible(), ! row.hides);
    EXPECT_TRUE (requests.take().empty());
}

// The box covers 170 to 1020 across and 100 to 338 down. The first positions outside are 170 + 851
// = 1021 and 100 + 239 = 339.
INSTANTIATE_TEST_SUITE_P (Points, EditorPanelZoomPress, ::testing::Values (
    OutsideRow { 169, 200, true }, OutsideRow { 170, 200, false }, OutsideRow { 1020, 200, false },
    OutsideRow { 1021, 200, true }, OutsideRow { 500, 99, true }, OutsideRow { 500, 100, false },
    OutsideRow { 500, 338, false }, OutsideRow { 500, 339, true }));

TEST_F (EditorPanelZoom, LeftPressOutsideHidesToo)
{
    show (3);
    SyntheticMouse::press (*panel, 5, 5);
    EXPECT_FALSE (panel->isVisible());
}

TEST_F (EditorPanelZoom, SequencerSectionIsTitledAndHasNoButton)
{
    show (6);

    EXPECT_EQ (panel->sectionTitles[6], "SEQUENCER");
    EXPECT_EQ (panel->shownControls, Indices ({ 15, 101, 102, 103, 104, 105, 106 }));
    EXPECT_FALSE (panel->sequencerButton->isVisible());

    for (int g = 0; g < 3; ++g)
        EXPECT_FALSE (graph (g).isVisible());

    // Section 7 afterwards: the earlier controls go, the new ones come.
    show (7);
    EXPECT_FALSE (control (101).isVisible());
    EXPECT_TRUE (control (0).isVisible());
    EXPECT_EQ (panel->boxX, 119);
    // Control 0 starts 16 to the right of the box, 135 - 119, the same inset that control 20 has
    // in the filter section, 186 - 170.
    EXPECT_EQ (control (0).getBounds(), Rect (135, 139, 97, 96));
}

TEST_F (EditorPanelZoom, RefusedSections)
{
    panel->setVisible (true);
    // Section 10 is turned down before anything changes: the panel does not even become a zoom
    // panel.
    panel->showSection (10, 1191);
    EXPECT_FALSE (panel->isZoomPanel);
    EXPECT_TRUE (panel->isVisible());

    // Unlike 10, number 11 does turn it into a zoom panel, with shownSection at 0 and the box at x
    // 10.
    panel->showSection (11, 1191);
    EXPECT_TRUE (panel->isZoomPanel);
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (panel->shownSection, 0);
    EXPECT_EQ (panel->boxX, 10);

    // Once a section is up, a refused number leaves it shown as it was.
    show (2);
    panel->showSection (10, 1191);
    panel->showSection (-3, 1191);
    EXPECT_EQ (panel->shownSection, 2);
    EXPECT_TRUE (panel->isVisible());
}

TEST_F (EditorPanelZoom, ShowsOnlyTheValuesOfItsSection)
{
    show (0);

    panel->showParameterValueInZoom (30, 50);
    EXPECT_EQ (control (30).value, 50);
    EXPECT_EQ (graph (0).sustain, 50.0f);

    // Control 0 belongs to section 7, so its value is dropped while section 0 is shown.
    panel->showParameterValueInZoom (0, 50);
    EXPECT_EQ (control (0).value, 0);

    // With all bytes at 9, a control outside the section that wrongly took its byte would no
    // longer show 0.
    std::vector<juce::uint8> record (256, 9);
    receiveEditBuffer (record);
    panel->refreshAll();
    EXPECT_EQ (control (30).value, 9);
    EXPECT_EQ (control (0).value, 0);

    // On a main panel the zoom operation does nothing.
    EditorPanel mainPanel (*state);
    mainPanel.showParameterValueInZoom (30, 50);
    EXPECT_EQ (mainPanel.controls[30]->value, 0);
}

TEST_F (EditorPanelZoom, ZoomedControlsEditButNeverZoom)
{
    show (1);
    ChangeRecorder requests (*panel);

    report (33, 1, 70);
    EXPECT_EQ (relayed(), Indices ({ 33 }));

    // Once zoomed, neither a report of kind 100 from a control nor a right press on the graph may
    // produce a zoom request.
    report (33, 100, 0);
    SyntheticMouse::press (graph (1), 20, 20, SyntheticMouse::right);
    ChangeRecorder::deliver();
    EXPECT_TRUE (requests.take().empty());

    // Scaling belongs to the main panel.
    panel->setScale (0.5f);
    EXPECT_FLOAT_EQ (panel->scale, 1.5f);
    EXPECT_EQ (graph (1).getBounds(), Rect (665, 106, 339, 123));
}

TEST_F (EditorPanelZoom, VeilAroundAnOpaqueBox)
{
    show (3);
    const auto picture = PictureProbe::render (*panel);

    // An alpha of 0x77 is 119 of 255, so what lies beneath shows through the veil, while the
    // section's box is drawn fully opaque.
    EXPECT_EQ (picture.getPixelAt (5, 5).getAlpha(), 0x77);
    EXPECT_EQ (picture.getPixelAt (panel->boxX + 5, panel->boxY + 300), juce::Colour (0xff303030));
}
} // namespace
