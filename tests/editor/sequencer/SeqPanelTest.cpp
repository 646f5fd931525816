/*
 * Tests the sequencer page on a controller of its own, with a processor behind it only in the last
 * test. Mouse input and control reports become gesture begins, fractions and gesture ends on three
 * separate relays, which the fixture reads and empties. Track events wait in the track's queue
 * first, so messages have to be pumped before the relays are read. In the other direction,
 * updateControl and refreshFromProgram show values and must leave the relays empty. The layout
 * tests compare pixel places in the overview and in the enlarged track view.
 */
#include "core/controller/MidiCntrState.h"
#include "core/model/ParDes.h"
#include "core/plugin/QuorixAudioProcessor.h"
#include "editor/look/QuorixLookAndFeel.h"
#include "editor/sequencer/SeqPanel.h"
#include "tests/support/common/ChangeRecorder.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/editor/PeerMouse.h"
#include "tests/support/editor/PictureProbe.h"
#include "tests/support/editor/SyntheticMouse.h"
#include "tests/support/xserver/XErrorGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace
{
using Ints = std::vector<int>;
using Relayed = std::vector<std::pair<int, int>>;

// Both ends are included: range (136, 151) lists the sixteen step parameters of the second track.
Ints range (int first, int last)
{
    Ints result;

    for (int i = first; i <= last; ++i)
        result.push_back (i);

    return result;
}

/** The page on a controller of its own in a temporary home. The relays are read (and emptied)
    where the processor would drain them. */
class SeqPanelTest : public ::testing::Test
{
protected:
    // The temporary home has to be in place before the controller is made, so that it does not
    // start from the user's own. The page comes last because it is built on the controller.
    void SetUp() override
    {
        useTemporaryHome();
        XErrorGuard::install();
        lookAndFeel.makeDefault();
        controller = std::make_unique<MidiCntrState>();
        page = std::make_unique<SeqPanel> (*controller);
    }

    // The page was built on a reference to the controller, so it has to go first.
    void TearDown() override
    {
        page.reset();
        controller.reset();
    }

    // Returns the begins since the last call in relayed order, repeats included. Begins, values
    // and ends sit in separate relays, so the order between a begin and a value cannot be read
    // from them.
    Ints begins()
    {
        auto& relay = controller->relays.gestureBeginRelay->gestureBegin;
        Ints result (relay.begin(), relay.end());
        relay.clear();
        return result;
    }

    Ints ends()
    {
        auto& relay = controller->relays.gestureEndRelay->gestureEnd;
        Ints result (relay.begin(), relay.end());
        relay.clear();
        return result;
    }

    /** (index, byte) pairs, the relayed fraction turned back into the byte with the maximum. */
    Relayed relayed()
    {
        auto& relay = *controller->relays.parameterRelay;
        Relayed result;

        for (int i = 0; i < relay.indices.size(); ++i)
        {
            const int index = relay.indices[i];
            // Rounded, not truncated, because 60 / 126 as a float times 126 may land just under
            // 60. The maximum has to be the one the page divided by: for steps that is 127 on the
            // first track and 126 on the others.
            result.push_back ({ index, (int) std::lround (relay.values[i] * (float) controller->tables.maximum[index]) });
        }

        relay.indices.clear();
        relay.values.clear();
        return result;
    }

    // For checks on the fraction itself, such as staying within 1.0. It empties the same relay as
    // relayed, so one batch can be read through either of them but not both.
    std::vector<float> relayedFractions()
    {
        auto& relay = *controller->relays.parameterRelay;
        std::vector<float> result (relay.values.begin(), relay.values.end());
        relay.indices.clear();
        relay.values.clear();
        return result;
    }

    /** Lets the page handle what the tracks queued. */
    void deliverTrackEvents()
    {
        const bool emptied = pumpMessagesUntil ([this]
        {
            for (auto& t : page->tracks)
                if (! t->eventCodes.isEmpty())
                    return false;

            return true;
        });

        // A failed ASSERT leaves this helper alone; the calling test carries on to its own checks.
        ASSERT_TRUE (emptied);
    }

    /** A control reporting a kind, handled as its change message would be. */
    void report (PuxCont& control, int kind, int requested = 0)
    {
        // Both fields have to be set before the call, since the page reads them from the control.
        // Calling the callback directly bypasses the message queue, so the relays can be read at
        // once.
        control.changeKind = kind;
        control.requestedValue = requested;
        page->changeListenerCallback (&control);
    }

    // Slots 0 to 3 are the destinations of tracks 0 to 3, which lets tests use one index for both.
    PuxCont& slot (int s) { return *page->pageControls[(size_t) s]; }

    static void pressKeysInMenu (std::vector<int> keyCodes)
    {
        // Has to be called before the menu opens: the keys wait in the message queue and run once
        // messages are pumped, when the menu is the modal component. The key codes are copied
        // because the lambda outlives this call.
        juce::MessageManager::callAsync ([keyCodes]
        {
            juce::Component::SafePointer<juce::Component> menu (juce::Component::getCurrentlyModalComponent());

            // Return or escape may delete the menu; the safe pointer then turns null and the
            // remaining keys are dropped. With nothing modal it is null from the start, and no key
            // is pressed.
            for (auto keyCode : keyCodes)
                if (menu != nullptr)
                    menu->keyPressed (juce::KeyPress (keyCode));
        });
    }

    /** Until the menu has closed and the choice, if any, has arrived. */
    static void settleMenu()
    {
        pumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
        pumpMessagesFor (50);
    }

    static bool hasDisplay() { return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty(); }

    QuorixLookAndFeel lookAndFeel;
    std::unique_ptr<MidiCntrState> controller;
    std::unique_ptr<SeqPanel> page;
};

//==============================================================================
// The controls.

struct ControlRow
{
    int slot;
    int paramIndex;
    const char* label;
    juce::Rectangle<int> bounds;   // the top edge 16 pixels above the table's y
    int minValue;
    int maxValue;
    int style;
    int displayCode;
};

std::ostream& operator<< (std::ostream& out, const ControlRow& row)
{
    return out << row.label;
}

class SeqPanelControls : public SeqPanelTest, public ::testing::WithParamInterface<ControlRow> {};

TEST_P (SeqPanelControls, SetUpAsTheTableSays)
{
    const auto& row = GetParam();
    auto& control = slot (row.slot);

    EXPECT_EQ (control.paramIndex, row.paramIndex);
    EXPECT_EQ (control.label, row.label);
    EXPECT_EQ (control.getBounds(), row.bounds);
    EXPECT_EQ (control.minValue, row.minValue);
    EXPECT_EQ (control.maxValue, row.maxValue);
    EXPECT_EQ (control.style, row.style);
    EXPECT_EQ (control.displayCode, row.displayCode);
    EXPECT_TRUE (control.isVisible());
    EXPECT_EQ (control.getParentComponent(), page.get());
    EXPECT_EQ (page->controlForParameter (row.paramIndex), &control);
}

// The destinations of the second and fourth tracks reach 48, one further than the other two, and
// have display codes of their own.
INSTANTIATE_TEST_SUITE_P (Table, SeqPanelControls, ::testing::Values (
    ControlRow { 0, 107, "Seq 1 Destination", { 41, 40, 102, 32 }, 0, 47, 0, 400 },
    ControlRow { 1, 108, "Seq 2 Destination", { 41, 208, 102, 32 }, 0, 48, 0, 4008 },
    ControlRow { 2, 109, "Seq 3 Destination", { 41, 374, 102, 32 }, 0, 47, 0, 400 },
    ControlRow { 3, 110, "Seq 4 Destination", { 41, 534, 102, 32 }, 0, 48, 0, 4010 },
    ControlRow { 4, 101, "Tempo", { 811, 17, 65, 64 }, 30, 250, 3, 444 },
    ControlRow { 5, 102, "Clock Divide", { 691, 116, 110, 32 }, 0, 12, 0, 92 },
    ControlRow { 6, 105, "Sequencer Trigger", { 691, 76, 110, 32 }, 0, 4, 0, 94 },
    ControlRow { 7, 106, "Sequencer", { 691, 52, 110, 16 }, 0, 1, 1, 333 }));

TEST_F (SeqPanelTest, ParametersWithoutAControlOnThePageHaveNone)
{
    // 103 and 104 lie between parameters that do have a control, and 120 is a step of the first
    // track. The lookup must go by the exact number and answer null for the rest.
    for (int p : { 95, 100, 103, 104, 111, 120 })
        EXPECT_EQ (page->controlForParameter (p), nullptr) << p;
}

//==============================================================================
// What the controls' reports become on the controller.

struct KindRow
{
    int slot;
    int kind;
    int requested;
    Ints begins;
    Relayed values;
    Ints ends;
    const char* text;   // the control's text afterwards; null: unchanged
};

std::ostream& operator<< (std::ostream& out, const KindRow& row)
{
    return out << "slot " << row.slot << " kind " << row.kind;
}

class SeqPanelKinds : public SeqPanelTest, public ::testing::WithParamInterface<KindRow> {};

TEST_P (SeqPanelKinds, BecomeGesturesAndRelayedValues)
{
    const auto& row = GetParam();
    auto& control = slot (row.slot);
    // Kept to show that begins, ends and unknown kinds leave the text as it was.
    const auto textBefore = control.text;

    report (control, row.kind, row.requested);

    EXPECT_EQ (begins(), row.begins);
    EXPECT_EQ (relayed(), row.values);
    EXPECT_EQ (ends(), row.ends);
    EXPECT_EQ (control.text, row.text != nullptr ? juce::String (row.text) : textBefore);
}

// Kind 1 relays a value inside a gesture opened elsewhere, 64 opens a gesture and sends a value,
// 65 is a whole gesture, 66 only ends one and 67 only begins one. The requested value counts for
// 1, 64 and 65. 100 and 12345 have no effect, even with a value set.
INSTANTIATE_TEST_SUITE_P (Kinds, SeqPanelKinds, ::testing::Values (
    KindRow { 4, 1, 120, {}, { { 101, 120 } }, {}, "120 bpm" },
    KindRow { 6, 1, 4, {}, { { 105, 4 } }, {}, "Key Step" },
    KindRow { 7, 64, 1, { 106 }, { { 106, 1 } }, {}, "ON" },
    KindRow { 6, 65, 2, { 105 }, { { 105, 2 } }, { 105 }, "No Gate" },
    KindRow { 5, 66, 0, {}, {}, { 102 }, nullptr },
    KindRow { 4, 67, 0, { 101 }, {}, {}, nullptr },
    KindRow { 4, 100, 77, {}, {}, {}, nullptr },
    KindRow { 0, 12345, 3, {}, {}, {}, nullptr }));

TEST_F (SeqPanelTest, TempoKnobDragRelaysValuesBetweenTheKnobsOwnBeginAndEnd)
{
    auto& tempo = slot (SeqPanel::tempoSlot);
    // Gives the drag a known start of 120.
    page->updateControl (tempo, 120);

    SyntheticMouse::press (tempo, 30, 30);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! controller->relays.gestureBeginRelay->gestureBegin.isEmpty(); }));
    EXPECT_EQ (begins(), Ints ({ 101 }));

    // Three pixels to the right and two up add 5, so 120 becomes 125.
    SyntheticMouse::drag (tempo, 33, 28);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! controller->relays.parameterRelay->indices.isEmpty(); }));
    EXPECT_EQ (relayed(), Relayed ({ { 101, 125 } }));
    EXPECT_EQ (tempo.text, "125 bpm");
    // The begin of the press was taken above; the drag must not open a second gesture.
    EXPECT_TRUE (begins().empty());

    SyntheticMouse::release (tempo, 33, 28);
    // The end of a release is left to a timer. Calling the callback by hand saves the wait, and
    // stopping the timer first keeps it from firing as well while messages are pumped.
    tempo.stopTimer();
    tempo.timerCallback();
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! controller->relays.gestureEndRelay->gestureEnd.isEmpty(); }));
    EXPECT_EQ (ends(), Ints ({ 101 }));
    EXPECT_TRUE (relayed().empty());
}

TEST_F (SeqPanelTest, ValueChosenFromAMenuIsOneWholeGesture)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display to show a menu on";

    auto& clockDivide = slot (SeqPanel::clockDivideSlot);
    const auto down = juce::KeyPress::downKey;
    // No item is highlighted at first, so three downs reach the third item, which is value 2
    // because values count from 0. The keys are queued ahead of the report that opens the menu.
    pressKeysInMenu ({ down, down, down, juce::KeyPress::returnKey });
    report (clockDivide, PuxCont::valueMenuWanted);
    settleMenu();

    EXPECT_EQ (begins(), Ints ({ 102 }));
    EXPECT_EQ (relayed(), Relayed ({ { 102, 2 } }));
    EXPECT_EQ (ends(), Ints ({ 102 }));
    EXPECT_EQ (clockDivide.value, 2);
    EXPECT_EQ (clockDivide.text, ParDes::valueText (92, 2));
}

TEST_F (SeqPanelTest, DismissedMenuSendsNothing)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display to show a menu on";

    auto& destination = slot (SeqPanel::seq2DestinationSlot);
    // Starts from a value other than 0, so that a dismissal which reset the control would show.
    page->updateControl (destination, 4);
    pressKeysInMenu ({ juce::KeyPress::escapeKey });
    report (destination, PuxCont::valueMenuWanted);
    settleMenu();

    EXPECT_TRUE (begins().empty());
    EXPECT_TRUE (relayed().empty());
    EXPECT_TRUE (ends().empty());
    EXPECT_EQ (destination.value, 4);
}

//==============================================================================
// What the tracks' events become on the controller.

TEST_F (SeqPanelTest, StepOfTheFourthTrackGoesToItsParameter)
{
    auto& fourth = *page->tracks[3];

    // 170 / 32 gives step 5, and the page makes it parameter 120 + 3 x 16 + 5 = 173. The drag to y
    // 88 means 148 - 88 = 60.
    SyntheticMouse::press (fourth, 170, 100);      // step 5
    SyntheticMouse::drag (fourth, 170, 88);        // 60
    SyntheticMouse::release (fourth, 170, 88);
    // Fired by hand, so that begin, value and end are all queued before the page is given time to
    // read them.
    fourth.timerCallback();
    deliverTrackEvents();

    EXPECT_EQ (begins(), Ints ({ 173 }));
    EXPECT_EQ (relayed(), Relayed ({ { 173, 60 } }));
    EXPECT_EQ (ends(), Ints ({ 173 }));
}

TEST_F (SeqPanelTest, PenDragAcrossStepsIsOneGestureOnEachStep)
{
    for (auto& t : page->tracks)
        t->drawMode = SeqClass::penMode;

    auto& second = *page->tracks[1];
    SyntheticMouse::press (second, 48, 100);
    SyntheticMouse::drag (second, 48, 100);      // step 1: 48
    SyntheticMouse::drag (second, 80, 90);       // step 2: 58
    SyntheticMouse::drag (second, 112, 50);      // step 3: 98
    SyntheticMouse::drag (second, 113, 50);      // unchanged
    SyntheticMouse::release (second, 113, 50);
    second.timerCallback();
    deliverTrackEvents();

    // Begins and ends cover the whole track, 120 + 16 to 120 + 31, though values went to three
    // steps only.
    EXPECT_EQ (begins(), range (136, 151));
    EXPECT_EQ (relayed(), Relayed ({ { 137, 48 }, { 138, 58 }, { 139, 98 } }));
    EXPECT_EQ (ends(), range (136, 151));
}

TEST_F (SeqPanelTest, StripValuesNeverExceedTheTracksParameterMaximum)
{
    for (int t = 0; t < 4; ++t)
    {
        auto& seqTrack = *page->tracks[(size_t) t];
        const int parameter = 120 + 16 * t;
        seqTrack.setStepValue (0, 40);
        Ints bytes;

        for (int click = 0; click < 3; ++click)
        {
            // The click picks the next value from the one the step shows, so the relayed byte has
            // to be handed back before the next click or the cycle would not advance.
            SyntheticMouse::press (seqTrack, 16, 5);
            SyntheticMouse::release (seqTrack, 16, 5);
            seqTrack.timerCallback();
            deliverTrackEvents();

            const auto fractions = relayedFractions();
            // A strip click queues a strip event as well as a value event, but a single fraction
            // may come of them.
            ASSERT_EQ (fractions.size(), 1u) << t;
            // A 127 sent on a track with maximum 126 would give 127 / 126 = 1.008, beyond the
            // range of a parameter fraction.
            EXPECT_LE (fractions[0], 1.0f) << t;

            // The controller's value comes back, as the main component hands it over.
            const int byte = (int) std::lround (fractions[0] * (float) controller->tables.maximum[parameter]);
            bytes.push_back (byte);
            seqTrack.setStepValue (0, byte);
        }

        EXPECT_EQ (controller->tables.maximum[parameter], t == 0 ? 127 : 126);
        EXPECT_EQ (bytes, t == 0 ? Ints ({ 126, 127, 40 }) : Ints ({ 126, 40, 126 })) << t;
        // The round brackets matter: this is three copies of the parameter, one per click, where
        // braces would list the two numbers.
        EXPECT_EQ (begins(), Ints (3, parameter));
        EXPECT_EQ (ends(), Ints (3, parameter));
    }
}

TEST_F (SeqPanelTest, EditButtonOpensItsTrackThroughTheTracksQueue)
{
    // Packs the kind and the track into one number, read on delivery: 5012 is kind 501, the
    // request to open, for track 2.
    ChangeRecorder recorder (*page, [this] { return page->changeKind * 10 + page->track; });

    SyntheticMouse::press (*page->editButtons[2], 5, 5);
    ASSERT_TRUE (pumpMessagesUntil ([&recorder] { return recorder.deliveries > 0; }));
    EXPECT_EQ (recorder.take(), Ints ({ 5012 }));

    // Only the owner opens the track.
    EXPECT_FALSE (page->trackView);
}

TEST_F (SeqPanelTest, ThumbnailClickAsksForItsTrackAndOkGoesBack)
{
    ChangeRecorder recorder (*page, [this] { return page->changeKind * 10 + page->track; });
    // Opening track 0 turns track 3 into a thumbnail, whose click asks for the track instead of
    // editing a step.
    page->openTrackEditor (0);

    SyntheticMouse::press (*page->tracks[3], 30, 30);
    SyntheticMouse::release (*page->tracks[3], 30, 30);
    ASSERT_TRUE (pumpMessagesUntil ([&recorder] { return recorder.deliveries > 0; }));
    EXPECT_EQ (recorder.take(), Ints ({ 5013 }));

    SyntheticMouse::press (*page->okButton, 5, 5);
    ASSERT_TRUE (pumpMessagesUntil ([&recorder] { return recorder.deliveries > 0; }));
    // Kind 500 is the way back. The track part is still 3, from the last request, although track 0
    // was the open one.
    EXPECT_EQ (recorder.take(), Ints ({ 5003 }));
    // The page closes the view itself on OK, whereas opening is left to the owner.
    EXPECT_FALSE (page->trackView);
    EXPECT_TRUE (begins().empty());
    EXPECT_TRUE (relayed().empty());
}

//==============================================================================
// Layouts.

struct ButtonPlaceRow
{
    float scale;
    juce::Rectangle<int> program;
    float programFont;
    juce::Rectangle<int> lastEdit;
    float editFont;
    juce::Rectangle<int> drawMode;
    juce::Rectangle<int> secondTrack;
    juce::Rectangle<int> tempo;
};

TEST_F (SeqPanelTest, OverviewLayoutScalesEveryPlace)
{
    // Places are the numbers for scale 1 multiplied and truncated: 811 x 1.5 = 1216.5 gives 1216
    // and 117 x 1.5 = 175.5 gives 175. Font heights keep their fraction, as 19.5 shows.
    const ButtonPlaceRow rows[] = {
        { 1.0f, { 936, 20, 96, 24 }, 13.0f, { 66, 586, 60, 18 }, 11.0f, { 811, 117, 60, 18 },
          { 149, 167, 522, 155 }, { 811, 17, 65, 64 } },
        { 1.5f, { 1404, 30, 144, 36 }, 19.5f, { 99, 879, 90, 27 }, 16.5f, { 1216, 175, 90, 27 },
          { 223, 250, 783, 232 }, { 1216, 25, 97, 96 } }
    };

    for (const auto& row : rows)
    {
        page->setScale (row.scale);

        EXPECT_EQ (page->programButton->getBounds(), row.program) << row.scale;
        EXPECT_FLOAT_EQ (page->programButton->fontHeight, row.programFont);
        EXPECT_EQ (page->editButtons[3]->getBounds(), row.lastEdit) << row.scale;
        EXPECT_FLOAT_EQ (page->editButtons[3]->fontHeight, row.editFont);
        EXPECT_EQ (page->drawModeButton->getBounds(), row.drawMode) << row.scale;
        EXPECT_FLOAT_EQ (page->drawModeButton->fontHeight, row.editFont);
        EXPECT_EQ (page->tracks[1]->getBounds(), row.secondTrack) << row.scale;
        EXPECT_EQ (slot (SeqPanel::tempoSlot).getBounds(), row.tempo) << row.scale;
    }

    // Read after the pass at 1.5: setScale moves the children but leaves the size of the page
    // itself alone.
    EXPECT_EQ (page->getWidth(), 1148);
    EXPECT_EQ (page->getHeight(), 684);
    EXPECT_TRUE (page->programButton->isVisible());
    EXPECT_FALSE (page->okButton->isVisible());
    EXPECT_EQ (page->programButton->buttonId, 97);
    EXPECT_EQ (page->programButton->text, "PROGRAM");
}

TEST_F (SeqPanelTest, TrackViewEnlargesOneTrackAndPutsTheOtherDestinationsOffThePage)
{
    page->openTrackEditor (1);

    EXPECT_TRUE (page->trackView);
    EXPECT_EQ (page->openTrack, 1);
    EXPECT_EQ (page->tracks[1]->getBounds(), juce::Rectangle<int> (88, 100, 976, 522));
    EXPECT_EQ (page->tracks[1]->displayMode, SeqClass::editMode);

    for (int k : { 0, 2, 3 })
    {
        // A thumbnail keeps the place of its track number. Track 2 sits at 220 + 286 = 506, and
        // the place at 363 stays free while track 1 is open.
        EXPECT_EQ (page->tracks[(size_t) k]->getBounds(), juce::Rectangle<int> (220 + 143 * k, 20, 136, 60)) << k;
        EXPECT_EQ (page->tracks[(size_t) k]->displayMode, SeqClass::thumbnailMode) << k;
        // The unused destinations go far to the left, and their y stays as in the overview: the
        // checks below find 40 and 534 unchanged.
        EXPECT_EQ (slot (k).getX(), -1500) << k;
        EXPECT_FALSE (page->getLocalBounds().intersects (slot (k).getBounds())) << k;
    }

    EXPECT_EQ (slot (SeqPanel::seq1DestinationSlot).getY(), 40);
    EXPECT_EQ (slot (SeqPanel::seq4DestinationSlot).getY(), 534);
    EXPECT_EQ (slot (SeqPanel::seq2DestinationSlot).getPosition(), juce::Point<int> (91, 46));
    EXPECT_EQ (slot (SeqPanel::tempoSlot).getPosition(), juce::Point<int> (926, 17));
    EXPECT_EQ (slot (SeqPanel::clockDivideSlot).getPosition(), juce::Point<int> (806, 9));
    EXPECT_EQ (slot (SeqPanel::triggerSlot).getPosition(), juce::Point<int> (806, 46));
    EXPECT_EQ (slot (SeqPanel::sequencerSlot).getPosition(), juce::Point<int> (91, 24));
    // The switch has no label in this view, so closing has to put it back; the next test checks
    // that.
    EXPECT_EQ (slot (SeqPanel::sequencerSlot).label, "");

    EXPECT_FALSE (page->programButton->isVisible());
    EXPECT_TRUE (page->okButton->isVisible());

    for (auto& button : page->editButtons)
        EXPECT_FALSE (button->isVisible());

    EXPECT_EQ (page->okButton->getBounds(), juce::Rectangle<int> (992, 50, 64, 24));
    EXPECT_FLOAT_EQ (page->okButton->fontHeight, 13.0f);
    EXPECT_EQ (page->drawModeButton->getBounds(), juce::Rectangle<int> (992, 16, 64, 24));
    EXPECT_FLOAT_EQ (page->drawModeButton->fontHeight, 12.0f);

    // The track view follows this scale: 88 x 1.5 = 132, and the parked controls move out to -1500
    // x 1.5 = -2250.
    page->setEditScale (1.5f);
    EXPECT_EQ (page->tracks[1]->getBounds(), juce::Rectangle<int> (132, 150, 1464, 783));
    EXPECT_EQ (page->okButton->getBounds(), juce::Rectangle<int> (1488, 75, 96, 36));
    EXPECT_EQ (slot (SeqPanel::seq3DestinationSlot).getX(), -2250);
}

TEST_F (SeqPanelTest, ClosingTheTrackViewRestoresTheOverview)
{
    // A scale other than 1 shows that closing returns to the overview's own scale: 41 x 1.5 = 61.5
    // gives the 61 expected below.
    page->setScale (1.5f);
    page->openTrackEditor (2);
    page->closeTrackEditor();

    EXPECT_FALSE (page->trackView);
    EXPECT_FLOAT_EQ (page->scale, 1.5f);

    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ (slot (k).getX(), 61) << k;
        EXPECT_EQ (page->tracks[(size_t) k]->displayMode, SeqClass::overviewMode) << k;
        EXPECT_TRUE (page->editButtons[(size_t) k]->isVisible()) << k;
    }

    // Places have to be computed from the stored numbers for scale 1, not from the current pixels:
    // 61 / 1.5 = 40.67 would give 40 instead of 41.
    page->setScale (1.0f);
    EXPECT_EQ (slot (SeqPanel::seq3DestinationSlot).getPosition(), juce::Point<int> (41, 374));
    EXPECT_EQ (slot (SeqPanel::tempoSlot).getPosition(), juce::Point<int> (811, 17));
    EXPECT_EQ (slot (SeqPanel::sequencerSlot).getPosition(), juce::Point<int> (691, 52));
    EXPECT_EQ (slot (SeqPanel::sequencerSlot).label, "Sequencer");
    EXPECT_EQ (page->tracks[2]->getBounds(), juce::Rectangle<int> (149, 332, 522, 155));
    EXPECT_TRUE (page->programButton->isVisible());
    EXPECT_FALSE (page->okButton->isVisible());
}

TEST_F (SeqPanelTest, OpeningATrackThatDoesNotExistChangesNothing)
{
    // 4 and -1 are the nearest indices outside 0 to 3. Both have to be turned away before anything
    // in the layout changes.
    page->openTrackEditor (4);
    page->openTrackEditor (-1);

    EXPECT_FALSE (page->trackView);
    EXPECT_EQ (page->tracks[0]->displayMode, SeqClass::overviewMode);
}

//==============================================================================
// Values shown from the controller.

TEST_F (SeqPanelTest, DestinationFromTheHostShowsItsTextAndSwitchesTheTracksLabels)
{
    // The synthesizer panel's own control of the parameter, as the main component hands it over.
    PuxCont panelControl;
    // Has the same parameter as a control of the page but is not one of its children. The y of 16
    // puts its top edge at 0, as controls lie 16 pixels above the y they are given.
    panelControl.setup (108, "Seq 2 Destination", 0, 16, 102, 32, 0, 48, 0, 4008);

    // One call reaches three places: the control handed in, the page's own control of parameter
    // 108, and the labels of track 108 - 107 = 1.
    page->updateControl (panelControl, 2);

    auto& destination = slot (SeqPanel::seq2DestinationSlot);
    EXPECT_EQ (destination.value, 2);
    EXPECT_EQ (destination.text, "Osc 2 Freq");
    EXPECT_EQ (panelControl.text, "Osc 2 Freq");
    EXPECT_TRUE (page->tracks[1]->showsNoteNames());
    EXPECT_FALSE (page->tracks[0]->showsNoteNames());

    // 9 lies outside the pitch destinations 1 to 3, so the note names have to go off again.
    page->updateControl (panelControl, 9);
    EXPECT_FALSE (page->tracks[1]->showsNoteNames());

    // Showing is not editing.
    EXPECT_TRUE (begins().empty());
    EXPECT_TRUE (relayed().empty());
}

TEST_F (SeqPanelTest, OtherParametersOnlyUpdateTheGivenControl)
{
    PuxCont tempo;
    tempo.setup (101, "Tempo", 0, 16, 65, 64, 30, 250, 3, 444);
    // The tempo is on the page too, so its own knob follows the control that was handed in.
    page->updateControl (tempo, 140);
    EXPECT_EQ (slot (SeqPanel::tempoSlot).value, 140);
    EXPECT_EQ (slot (SeqPanel::tempoSlot).text, "140 bpm");

    PuxCont arpeggiator;
    // Parameter 95 has no control on the page, so the update ends at the given one.
    arpeggiator.setup (95, "Arpeggiator", 0, 16, 105, 20, 0, 1, 1, 333);
    page->updateControl (arpeggiator, 1);
    EXPECT_EQ (arpeggiator.text, "ON");

    // The sequencer switch has the same display code, 333, and would read ON if the value had
    // strayed to it.
    for (int s = 0; s < SeqPanel::controlCount; ++s)
        EXPECT_NE (slot (s).text, "ON") << s;
}

TEST_F (SeqPanelTest, RefreshFromProgramReloadsControlsAndSteps)
{
    auto& bank = *controller->bankSet.workingBank;
    // The last three are steps: 120 is the first step of track 0, 140 = 120 + 16 + 4 is step 4 of
    // track 1, and 183 = 120 + 48 + 15 is the last step of track 3. The 200 there is above the
    // limit and shows as 127.
    const std::pair<int, int> bytes[] = { { 101, 120 }, { 102, 3 }, { 105, 2 }, { 106, 1 }, { 107, 1 },
                                          { 108, 0 }, { 109, 3 }, { 110, 47 }, { 120, 10 }, { 140, 126 },
                                          { 183, 200 } };

    // Written straight into the edit buffer, past the page, which picks the bytes up in
    // refreshFromProgram.
    for (const auto& [index, value] : bytes)
        bank.setEditBufferByte (index, value);

    // A control that already shows the value with an outdated text is redrawn all the same.
    slot (SeqPanel::tempoSlot).setValue (120, "stale");
    page->refreshFromProgram();

    EXPECT_EQ (slot (SeqPanel::tempoSlot).text, "120 bpm");
    EXPECT_EQ (slot (SeqPanel::clockDivideSlot).value, 3);
    EXPECT_EQ (slot (SeqPanel::triggerSlot).text, "No Gate");
    EXPECT_EQ (slot (SeqPanel::sequencerSlot).value, 1);
    EXPECT_EQ (slot (SeqPanel::seq1DestinationSlot).text, "Osc 1 Freq");
    EXPECT_EQ (slot (SeqPanel::seq4DestinationSlot).text, "Feedback Gain");

    // Follows from the destinations 1, 0, 3 and 47 set above.
    const bool noteNames[] = { true, false, true, false };

    for (int t = 0; t < 4; ++t)
        EXPECT_EQ (page->tracks[(size_t) t]->showsNoteNames(), noteNames[t]) << t;

    EXPECT_EQ (page->tracks[0]->getStepValue (0), 10);
    EXPECT_EQ (page->tracks[1]->getStepValue (4), 126);
    EXPECT_EQ (page->tracks[3]->getStepValue (15), 127);
    // 159 = 120 + 32 + 7 is not among the bytes written above, so the step has to show what the
    // buffer already held.
    EXPECT_EQ (page->tracks[2]->getStepValue (7), bank.getEditBufferByte (159));

    EXPECT_TRUE (begins().empty());
    EXPECT_TRUE (relayed().empty());
}

//==============================================================================
// Draw mode menu.

TEST_F (SeqPanelTest, DrawModeMenuSetsAllFourTracksFromTheFirst)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display to show a menu on";

    const auto down = juce::KeyPress::downKey;
    const auto choose = [this] (std::vector<int> keys)
    {
        pressKeysInMenu (keys);
        page->changeListenerCallback (page->drawModeButton.get());
        // The menu waits for no loop: its choice arrives once it has closed.
        pumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
        pumpMessagesFor (50);
    };

    // The items are Sliders, Pen and Quantize in that order, counted from no highlight, so two
    // downs reach Pen.
    choose ({ down, down, juce::KeyPress::returnKey });        // Pen
    for (auto& t : page->tracks)
        EXPECT_EQ (t->drawMode, SeqClass::penMode);

    // The first track is still off, so the choice turns all four on. If each track flipped its own
    // flag, this one would end up off.
    page->tracks[2]->quantize = true;                          // differs from the first
    choose ({ down, down, down, juce::KeyPress::returnKey });  // Quantize
    for (auto& t : page->tracks)
        EXPECT_TRUE (t->quantize);

    // With pen and quantize both set, a dismissal that reset either of them would show.
    choose ({ juce::KeyPress::escapeKey });
    for (auto& t : page->tracks)
    {
        EXPECT_EQ (t->drawMode, SeqClass::penMode);
        EXPECT_TRUE (t->quantize);
    }

    choose ({ down, juce::KeyPress::returnKey });              // Sliders
    for (auto& t : page->tracks)
        EXPECT_EQ (t->drawMode, SeqClass::slidersMode);
}

//==============================================================================
// Painting and the whole road.

TEST_F (SeqPanelTest, PaintsBothLayouts)
{
    for (float scale : { 1.0f, 0.6f })
    {
        page->setScale (scale);
        // setScale leaves the page's size alone, so it is set here for the picture: 1148 x 0.6 =
        // 688.8 gives 688.
        page->setSize ((int) (1148 * scale), (int) (684 * scale));
        const auto overview = PictureProbe::render (*page);
        // A point that is box grey in the overview and another colour in the track view, which
        // tells the two pictures apart. At 0.6 it is (22, 60).
        const juce::Point<int> inFirstBox ((int) (38 * scale), (int) (100 * scale));
        EXPECT_EQ (overview.getPixelAt (inFirstBox.x, inFirstBox.y).getARGB(), 0xff303030u) << scale;

        page->openTrackEditor (3);
        const auto trackView = PictureProbe::render (*page);
        EXPECT_NE (trackView.getPixelAt (inFirstBox.x, inFirstBox.y).getARGB(), 0xff303030u) << scale;
        EXPECT_TRUE (PictureProbe::hasInk (trackView, trackView.getBounds()));
        // The next pass expects to start from the overview.
        page->closeTrackEditor();
    }
}

TEST_F (SeqPanelTest, DragThroughTheWindowReachesTheController)
{
    PeerMouse mouse (*page);

    if (! mouse.isAvailable())
        GTEST_SKIP() << "no display";

    // Track 1 lies at (149, 2); step 5 of it, drawn to 60.
    mouse.press (149 + 170, 2 + 100);
    mouse.drag (149 + 170, 2 + 88);
    mouse.release (149 + 170, 2 + 88);

    // The track ends its gesture by its own timer.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! controller->relays.gestureEndRelay->gestureEnd.isEmpty(); }));
    // The end is the last event of the gesture, so once it has arrived the begin and the value are
    // there too.
    EXPECT_EQ (begins(), Ints ({ 125 }));
    EXPECT_EQ (relayed(), Relayed ({ { 125, 60 } }));
    EXPECT_EQ (ends(), Ints ({ 125 }));
}

// Here a real processor drains the relays, so the test looks for the result in the edit buffer
// instead of reading them.
TEST (SeqPanelRoad, DrawnStepLandsInTheEditBufferThroughTheHostParameter)
{
    useTemporaryHome();
    XErrorGuard::install();
    QuorixAudioProcessor processor;
    // Declared after the processor whose state it refers to, and therefore destroyed before it.
    SeqPanel page (processor.state);
    auto& fourth = *page.tracks[3];

    SyntheticMouse::press (fourth, 170, 100);
    SyntheticMouse::drag (fourth, 170, 88);
    SyntheticMouse::release (fourth, 170, 88);
    fourth.timerCallback();

    // Waits on the result, because the value passes through several queued stages: the track's
    // events, the page, the relay and the host parameter. 173 is step 5 of the fourth track.
    EXPECT_TRUE (pumpMessagesUntil ([&processor] { return processor.state.bankSet.workingBank->getEditBufferByte (173) == 60; }));
    // Ends and values have to be used up as well, which nothing in this test does by hand.
    EXPECT_TRUE (pumpMessagesUntil ([&processor] { return processor.state.relays.gestureEndRelay->gestureEnd.isEmpty()
                                                          && processor.state.relays.parameterRelay->indices.isEmpty(); }));
}
} // namespace
