/*
 * Tests a single sequencer track without the page that normally owns it. A test places a fresh
 * track, feeds it synthetic mouse input or owner values, then empties the track's three event
 * arrays and compares them with an expected list, order included. After a drag or a strip click
 * the tests play the owner and hand the new value back through setStepValue, while a wheel turn
 * updates the step itself. The end of a press waits for a timer, which the tests fire by hand, so
 * no result depends on elapsed time.
 */
#include "editor/look/QuorixLookAndFeel.h"
#include "editor/sequencer/SeqClass.h"
#include "tests/support/editor/PictureProbe.h"
#include "tests/support/editor/SyntheticMouse.h"
#include "tests/support/xserver/XErrorGuard.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace
{
// One queued entry: what happened, the parameter concerned and a value. The parameter is 120 plus
// the step without any track offset, so step 9 gives 129 on track 0 and on track 3 alike; the page
// adds the offset later.
struct Event
{
    int code;
    int param;
    int value;

    bool operator== (const Event& other) const
    {
        return code == other.code && param == other.param && value == other.value;
    }
};

// Googletest finds this through the namespace of Event. Without it a failed comparison would print
// the raw bytes of the struct.
std::ostream& operator<< (std::ostream& out, const Event& e)
{
    return out << "{" << e.code << ", " << e.param << ", " << e.value << "}";
}

using Events = std::vector<Event>;

// Expected entries in short form. 67 opens a gesture, 66 closes it, 68 carries a value inside it,
// and 64 reports a strip click ahead of the gesture that click causes.
Event begin (int step) { return { 67, 120 + step, 0 }; }
Event end (int step) { return { 66, 120 + step, 0 }; }
Event value (int step, int v) { return { 68, 120 + step, v }; }
Event strip (int step, int v) { return { 64, 120 + step, v }; }

// A pen press opens a gesture on all sixteen steps in rising order, 120 to 135, because the drag
// can cross into columns that were not pressed.
Events beginAll()
{
    Events result;

    for (int s = 0; s < 16; ++s)
        result.push_back (begin (s));

    return result;
}

Events endAll()
{
    Events result;

    for (int s = 0; s < 16; ++s)
        result.push_back (end (s));

    return result;
}

/** A track laid out as on the page's overview (522 x 155 at scale 1), so one column is 32 pixels
    and one reference unit one pixel. The tests read and empty its event queue as the page does. */
class SeqClassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        XErrorGuard::install();
        lookAndFeel.makeDefault();   // texts in the embedded face on every machine
        make (0);
    }

    // Replaces the fixture's track and destroys the old one, so a reference from an earlier call
    // dangles once make runs again. The scale is set ahead of the bounds here; the geometry test
    // also covers a setScale that comes after them.
    SeqClass& make (int trackIndex, float scale = 1.0f, juce::Rectangle<int> place = { 149, 2, 522, 155 })
    {
        track = std::make_unique<SeqClass> (trackIndex);
        track->setScale (scale);
        track->setUnscaledBounds (place.getX(), place.getY(), place.getWidth(), place.getHeight());
        return *track;
    }

    // Reads the arrays by a common index, so they must hold equally many entries. Emptying them
    // makes the next call return what happened since this one; a test that wants the end alone has
    // to take the earlier events first.
    Events take()
    {
        Events result;

        for (int i = 0; i < track->eventCodes.size(); ++i)
            result.push_back ({ track->eventCodes[i], track->eventParams[i], track->eventValues[i] });

        track->eventCodes.clear();
        track->eventParams.clear();
        track->eventValues.clear();
        return result;
    }

    /** Centre of a column at scale 1 in the overview. */
    static float columnX (int step) { return (float) (step * 32 + 16); }

    // Leaves the timer running and the closing end outstanding. A second press would find that
    // gesture still open, hence the timerCallback calls between clicks in the longer tests.
    void click (float x, float y)
    {
        SyntheticMouse::press (*track, x, y);
        SyntheticMouse::release (*track, x, y);
    }

    /** The end a release leads to, 30 ms later: the timer is called by hand. */
    Events endAfterRelease()
    {
        // The timer runs after a release even when the press hit no step: SeqClassHit gets an
        // empty list here for a boundary column. The callback has to stop the timer itself, or it
        // would fire again.
        EXPECT_TRUE (track->isTimerRunning());
        track->timerCallback();
        EXPECT_FALSE (track->isTimerRunning());
        return take();
    }

    // The column follows from x alone. The fixed y of 80 lies outside a thumbnail 60 pixels high,
    // and the thumbnail test still edits its step this way.
    void wheel (float x, float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        track->mouseWheelMove (SyntheticMouse::event (*track, { x, 80.0f }, {}), details);
    }

    // Declared before the track so that it outlives it: members are destroyed in reverse order.
    QuorixLookAndFeel lookAndFeel;
    std::unique_ptr<SeqClass> track;
};

//==============================================================================
// Geometry.

struct GeometryRow
{
    float scale;
    juce::Rectangle<int> place;
    // Expected place, with each scaled number truncated to whole pixels: 149 x 1.5 = 223.5 gives
    // 223 and 155 x 1.5 = 232.5 gives 232.
    juce::Rectangle<int> bounds;
    // Expected pixels per reference unit, taken from the scaled size before truncation: 136 x 0.8
    // = 108.8 is divided by 522, not the 108 of the bounds.
    float xScale;
    float yScale;
};

std::ostream& operator<< (std::ostream& out, const GeometryRow& row)
{
    return out << row.place.toString() << " at scale " << row.scale;
}

class SeqClassGeometry : public SeqClassTest, public ::testing::WithParamInterface<GeometryRow> {};

TEST_P (SeqClassGeometry, BoundsAndUnitsFollowTheScale)
{
    const auto& row = GetParam();
    auto& t = make (0, row.scale, row.place);

    EXPECT_EQ (t.getBounds(), row.bounds);
    EXPECT_FLOAT_EQ (t.getXScale(), row.xScale);
    EXPECT_FLOAT_EQ (t.getYScale(), row.yScale);

    // A later scale recomputes from the stored unscaled bounds.
    t.setScale (1.0f);
    EXPECT_EQ (t.getBounds(), row.place);
}

INSTANTIATE_TEST_SUITE_P (Views, SeqClassGeometry, ::testing::Values (
    GeometryRow { 1.0f, { 149, 2, 522, 155 }, { 149, 2, 522, 155 }, 1.0f, 1.0f },
    GeometryRow { 1.5f, { 149, 2, 522, 155 }, { 223, 3, 783, 232 }, 1.5f, 1.5f },
    GeometryRow { 1.0f, { 88, 100, 976, 522 }, { 88, 100, 976, 522 }, 976.0f / 522.0f, 522.0f / 155.0f },
    GeometryRow { 0.8f, { 220, 20, 136, 60 }, { 176, 16, 108, 48 }, 108.8f / 522.0f, 48.0f / 155.0f }));

struct HitRow
{
    float scale;
    int x;
    // Expected step, or -1 where x belongs to no column.
    int step;
};

std::ostream& operator<< (std::ostream& out, const HitRow& row)
{
    return out << "x " << row.x << " at scale " << row.scale;
}

class SeqClassHit : public SeqClassTest, public ::testing::WithParamInterface<HitRow> {};

TEST_P (SeqClassHit, ColumnsAreOneSixteenthWideWithoutTheirBoundaries)
{
    const auto& row = GetParam();
    auto& t = make (0, row.scale);

    // Multiples of the column width hit nothing: at scale 1, x 32 gives -1 and 33 gives step 1,
    // while 200 / 32 = 6.25 gives step 6. Sixteen columns end at 512, so 520 misses although it is
    // still on the track.
    EXPECT_EQ (t.stepAt (row.x), row.step);

    // A press finds the same step: one begin for it, or nothing at all.
    SyntheticMouse::press (t, (float) row.x, 100.0f);
    SyntheticMouse::release (t, (float) row.x, 100.0f);
    // y 100 lies below the strip at both scales, so a hit gives a plain begin, without a strip
    // event or a value.
    EXPECT_EQ (take(), row.step < 0 ? Events() : Events ({ begin (row.step) }));
    EXPECT_EQ (endAfterRelease(), row.step < 0 ? Events() : Events ({ end (row.step) }));
}

// Scale 1: columns of 32 pixels (522 / 16 truncated); scale 1.5: 48 pixels (783 / 16).
INSTANTIATE_TEST_SUITE_P (Scales, SeqClassHit, ::testing::Values (
    HitRow { 1.0f, 0, -1 }, HitRow { 1.0f, 1, 0 }, HitRow { 1.0f, 31, 0 }, HitRow { 1.0f, 32, -1 },
    HitRow { 1.0f, 33, 1 }, HitRow { 1.0f, 200, 6 }, HitRow { 1.0f, 511, 15 }, HitRow { 1.0f, 512, -1 },
    HitRow { 1.0f, 520, -1 },
    HitRow { 1.5f, 47, 0 }, HitRow { 1.5f, 48, -1 }, HitRow { 1.5f, 49, 1 }, HitRow { 1.5f, 767, 15 },
    HitRow { 1.5f, 768, -1 }, HitRow { 1.5f, 780, -1 }));

//==============================================================================
// Drawing bars with the mouse.

struct DragRow
{
    float scale;
    juce::Rectangle<int> place;
    int y;
    int value;
};

std::ostream& operator<< (std::ostream& out, const DragRow& row)
{
    return out << "y " << row.y << " on " << row.place.toString() << " at scale " << row.scale;
}

class SeqClassDragValue : public SeqClassTest, public ::testing::WithParamInterface<DragRow> {};

TEST_P (SeqClassDragValue, PointerHeightGivesTheValue)
{
    const auto& row = GetParam();
    auto& t = make (0, row.scale, row.place);
    t.setStepValue (3, 50);   // every row below expects another value
    // Five pixels into column 3, with the column width truncated: 976 / 16 = 61 gives x 188, and
    // 783 / 16 = 48.9 gives 3 x 48 + 5 = 149.
    const float x = (float) (3 * (int) ((float) row.place.getWidth() * row.scale / 16.0f) + 5);

    SyntheticMouse::press (t, x, 0.7f * (float) t.getHeight());
    ASSERT_EQ (take(), Events ({ begin (3) }));

    // The value is 148 minus y in reference units, truncated and held within 0 to 125. At scale
    // 1.5, y 100 is 66.67 units, and 148 - 66.67 = 81.33 gives 81. A drag therefore cannot reach
    // 126 or 127, which belong to the strip and the wheel.
    SyntheticMouse::drag (t, x, (float) row.y);
    EXPECT_EQ (take(), Events ({ value (3, row.value) }));
}

// 125 at reference y 23 and above it, 0 at 148 and below it.
INSTANTIATE_TEST_SUITE_P (Scales, SeqClassDragValue, ::testing::Values (
    DragRow { 1.0f, { 149, 2, 522, 155 }, 23, 125 }, DragRow { 1.0f, { 149, 2, 522, 155 }, 0, 125 },
    DragRow { 1.0f, { 149, 2, 522, 155 }, 24, 124 }, DragRow { 1.0f, { 149, 2, 522, 155 }, 86, 62 },
    DragRow { 1.0f, { 149, 2, 522, 155 }, 147, 1 }, DragRow { 1.0f, { 149, 2, 522, 155 }, 148, 0 },
    DragRow { 1.0f, { 149, 2, 522, 155 }, 154, 0 },
    DragRow { 1.5f, { 149, 2, 522, 155 }, 34, 125 }, DragRow { 1.5f, { 149, 2, 522, 155 }, 35, 124 },
    DragRow { 1.5f, { 149, 2, 522, 155 }, 100, 81 }, DragRow { 1.5f, { 149, 2, 522, 155 }, 220, 1 },
    DragRow { 1.5f, { 149, 2, 522, 155 }, 221, 0 },
    DragRow { 1.0f, { 88, 100, 976, 522 }, 77, 125 }, DragRow { 1.0f, { 88, 100, 976, 522 }, 78, 124 },
    DragRow { 1.0f, { 88, 100, 976, 522 }, 200, 88 }, DragRow { 1.0f, { 88, 100, 976, 522 }, 494, 1 },
    DragRow { 1.0f, { 88, 100, 976, 522 }, 497, 0 }));

TEST_F (SeqClassTest, SlidersDragKeepsEditingThePressedStep)
{
    SyntheticMouse::press (*track, columnX (2), 100);
    // Heights follow 148 - y: 90 gives 58, 80 gives 68, and 200, under the track, is held at 0.
    // The press at 100 would mean 48 but posts no value.
    SyntheticMouse::drag (*track, columnX (2), 90);
    SyntheticMouse::drag (*track, columnX (5), 80);    // out of the column
    SyntheticMouse::drag (*track, columnX (5), 80);    // same value: nothing
    SyntheticMouse::drag (*track, 600, 200);           // off the track
    SyntheticMouse::release (*track, 600, 200);

    EXPECT_EQ (take(), Events ({ begin (2), value (2, 58), value (2, 68), value (2, 0) }));
    EXPECT_EQ (endAfterRelease(), Events ({ end (2) }));
    EXPECT_EQ (track->getStepValue (2), 0);   // shown only when the owner hands it back
}

TEST_F (SeqClassTest, PenDragEditsEachCrossedStepUnderOneGestureOfAllSixteen)
{
    track->drawMode = SeqClass::penMode;

    SyntheticMouse::press (*track, columnX (1), 100);
    EXPECT_EQ (take(), beginAll());

    // Stays on the pressed point and still posts 48, because the press opened the gestures without
    // drawing anything.
    SyntheticMouse::drag (*track, columnX (1), 100);
    SyntheticMouse::drag (*track, columnX (2), 90);
    SyntheticMouse::drag (*track, 64, 50);              // a boundary: no step
    SyntheticMouse::drag (*track, columnX (3), 50);
    SyntheticMouse::release (*track, columnX (3), 50);

    EXPECT_EQ (take(), Events ({ value (1, 48), value (2, 58), value (3, 98) }));
    EXPECT_EQ (endAfterRelease(), endAll());
}

TEST_F (SeqClassTest, DragWithQuantizePostsEvenValues)
{
    track->quantize = true;
    SyntheticMouse::press (*track, columnX (0), 100);
    SyntheticMouse::drag (*track, columnX (0), 86);     // 62
    // The raw 63 counts as a change from 62, so the lowered 62 is posted a second time.
    SyntheticMouse::drag (*track, columnX (0), 85);     // 63, lowered to 62
    SyntheticMouse::drag (*track, columnX (0), 23);     // 125, lowered to 124

    EXPECT_EQ (take(), Events ({ begin (0), value (0, 62), value (0, 62), value (0, 124) }));
}

TEST_F (SeqClassTest, DragBackToTheLastDrawnValueAfterTheStepChangedIsPosted)
{
    // Draws 60 and hands it back, so that 60 is both the last drawn and the shown value before the
    // strip changes the step.
    SyntheticMouse::press (*track, columnX (4), 100);
    SyntheticMouse::drag (*track, columnX (4), 88);     // 60
    SyntheticMouse::release (*track, columnX (4), 88);
    track->timerCallback();
    track->setStepValue (4, 60);

    // "RST" from the strip; then the user draws the bar back to 60.
    click (columnX (4), 5);
    track->timerCallback();
    track->setStepValue (4, 126);
    take();

    SyntheticMouse::press (*track, columnX (4), 100);
    // Same point as the first drag. A track that compared with its last drawn value alone would
    // drop this 60 as unchanged and leave the step at 126.
    SyntheticMouse::drag (*track, columnX (4), 88);
    EXPECT_EQ (take(), Events ({ begin (4), value (4, 60) }));
}

TEST_F (SeqClassTest, DragWithoutAPressBelowTheStripDoesNothing)
{
    SyntheticMouse::drag (*track, columnX (1), 50);

    click (columnX (1), 5);     // the strip starts no drag
    take();
    // The strip click's own events were taken just before, so an empty queue speaks for this drag
    // alone.
    SyntheticMouse::drag (*track, columnX (1), 50);
    EXPECT_TRUE (take().empty());
}

TEST_F (SeqClassTest, PressBeforeTheLastEndClosesThatGestureFirst)
{
    click (columnX (1), 100);
    SyntheticMouse::press (*track, columnX (7), 100);

    // The outstanding end of step 1 comes out ahead of the new begin and its timer is stopped;
    // otherwise it would fire in the middle of the gesture on step 7.
    EXPECT_EQ (take(), Events ({ begin (1), end (1), begin (7) }));
    EXPECT_FALSE (track->isTimerRunning());
}

//==============================================================================
// The strip along the top: value, "RST", "OFF", value again.

TEST_F (SeqClassTest, StripClicksCycleThroughResetAndRestOnTheFirstTrack)
{
    // The track has to remember this 40 through both special values, since the third click leads
    // back to it.
    track->setStepValue (6, 40);

    click (columnX (6), 5);
    EXPECT_EQ (take(), Events ({ strip (6, 126), begin (6), value (6, 126) }));
    EXPECT_EQ (endAfterRelease(), Events ({ end (6) }));

    track->setStepValue (6, 126);
    // Row 14 is the last one of the strip at scale 1; the next test presses row 15 and gets a bar
    // gesture.
    click (columnX (6), 14);
    EXPECT_EQ (take(), Events ({ strip (6, 127), begin (6), value (6, 127) }));
    EXPECT_EQ (endAfterRelease(), Events ({ end (6) }));

    track->setStepValue (6, 127);
    click (columnX (6), 0);
    EXPECT_EQ (take(), Events ({ strip (6, 40), begin (6), value (6, 40) }));
    EXPECT_EQ (endAfterRelease(), Events ({ end (6) }));
}

TEST_F (SeqClassTest, StripBelowItsBottomRowIsTheBarArea)
{
    SyntheticMouse::press (*track, columnX (6), 15);
    EXPECT_EQ (take(), Events ({ begin (6) }));
}

TEST_F (SeqClassTest, OtherTracksGoFromResetBackToTheirValue)
{
    for (int index : { 1, 2, 3 })
    {
        auto& t = make (index);
        // The strip and the wheel stop at 126 on these tracks, so 127 is missing from their cycle:
        // 40, 126, 40.
        EXPECT_EQ (t.highestStepValue(), 126);
        t.setStepValue (0, 40);

        click (columnX (0), 5);
        EXPECT_EQ (take(), Events ({ strip (0, 126), begin (0), value (0, 126) })) << index;
        t.timerCallback();
        take();

        t.setStepValue (0, 126);
        click (columnX (0), 5);
        EXPECT_EQ (take(), Events ({ strip (0, 40), begin (0), value (0, 40) })) << index;

        // A rest loaded from a program still leads back to the value.
        t.timerCallback();
        // The owner can still set 127 here, although the track's own clicks do not produce it, and
        // the remembered 40 survives that.
        t.setStepValue (0, 127);
        take();
        click (columnX (0), 5);
        EXPECT_EQ (take(), Events ({ strip (0, 40), begin (0), value (0, 40) })) << index;
    }

    EXPECT_EQ (make (0).highestStepValue(), 127);
}

TEST_F (SeqClassTest, QuantizedStripClickOnResetStaysAtReset)
{
    track->quantize = true;
    track->setStepValue (2, 126);

    // The next value in the cycle is 127, which lowered to an even number is 126 again. The click
    // still posts its full set of events.
    click (columnX (2), 5);
    EXPECT_EQ (take(), Events ({ strip (2, 126), begin (2), value (2, 126) }));
}

//==============================================================================
// The wheel.

struct WheelRow
{
    int trackIndex;
    bool quantize;
    int start;
    // The sign decides the direction; the size does not scale the move. 0.2 takes 126 to 127, a
    // whole step, as 1.0 does from 125 to 126.
    float deltaY;
    int expected;   // -1: no value posted
};

std::ostream& operator<< (std::ostream& out, const WheelRow& row)
{
    return out << "track " << row.trackIndex << (row.quantize ? " quantized" : "") << " from " << row.start
               << " by " << row.deltaY;
}

class SeqClassWheel : public SeqClassTest, public ::testing::WithParamInterface<WheelRow> {};

TEST_P (SeqClassWheel, StepsTheShownValueAtOnceInsideOneGesture)
{
    const auto& row = GetParam();
    auto& t = make (row.trackIndex);
    t.quantize = row.quantize;
    t.setStepValue (9, row.start);

    wheel (columnX (9), row.deltaY);

    if (row.expected < 0)
    {
        // A turn beyond the limit still opens and closes a gesture, with no value between and the
        // step unchanged.
        EXPECT_EQ (take(), Events ({ begin (9), end (9) }));
        EXPECT_EQ (t.getStepValue (9), row.start);
    }
    else
    {
        // The wheel closes its gesture within the same call and stores the value in the track, so
        // neither the timer nor the owner is needed.
        EXPECT_EQ (take(), Events ({ begin (9), value (9, row.expected), end (9) }));
        EXPECT_EQ (t.getStepValue (9), row.expected);
    }

    EXPECT_FALSE (t.isTimerRunning());
}

// The quantized rows fit a move of two that is refused outside the range and otherwise lowered to
// even: 5 + 2 = 7 gives 6, 1 - 2 falls below 0, and 125 + 2 = 127 is over the 126 of track 3.
INSTANTIATE_TEST_SUITE_P (Limits, SeqClassWheel, ::testing::Values (
    WheelRow { 0, false, 125, 1.0f, 126 }, WheelRow { 0, false, 126, 0.2f, 127 },
    WheelRow { 0, false, 127, 1.0f, -1 }, WheelRow { 0, false, 1, -1.0f, 0 },
    WheelRow { 0, false, 0, -1.0f, -1 }, WheelRow { 0, false, 127, -1.0f, 126 },
    WheelRow { 0, true, 124, 1.0f, 126 }, WheelRow { 0, true, 5, 1.0f, 6 },
    WheelRow { 0, true, 126, 1.0f, -1 }, WheelRow { 0, true, 1, -1.0f, -1 },
    WheelRow { 1, false, 125, 1.0f, 126 }, WheelRow { 1, false, 126, 1.0f, -1 },
    WheelRow { 3, true, 125, 1.0f, -1 }, WheelRow { 2, false, 127, -1.0f, 126 }));

TEST_F (SeqClassTest, WheelOffTheColumnsDoesNothing)
{
    // 32 is the boundary after column 0 and 515 lies right of the last column, which ends at 512.
    // Without a step there is not even an empty gesture.
    wheel (32, 1.0f);
    wheel (515, 1.0f);
    EXPECT_TRUE (take().empty());
}

//==============================================================================
// Values from the owner.

TEST_F (SeqClassTest, OwnerValuesAreShownAsTheyAre)
{
    // Quantize governs what the mouse posts, not what the owner sets, so 5 stays 5. Values are
    // held within 0 to 127, and a step outside 0 to 15 is ignored.
    track->quantize = true;
    track->setStepValue (0, 5);
    track->setStepValue (1, 300);
    track->setStepValue (2, -4);
    track->setStepValue (16, 9);    // no such step
    track->setStepValue (-1, 9);

    EXPECT_EQ (track->getStepValue (0), 5);
    EXPECT_EQ (track->getStepValue (1), 127);
    EXPECT_EQ (track->getStepValue (2), 0);
    EXPECT_TRUE (take().empty());
}

TEST_F (SeqClassTest, SetStepValuesTakesTheTracksBytes)
{
    juce::Array<juce::uint8> bytes;

    for (int s = 0; s < 12; ++s)
        bytes.add ((juce::uint8) (s * 10));

    bytes.set (4, 200);
    track->setStepValues (bytes);

    EXPECT_EQ (track->getStepValue (0), 0);
    EXPECT_EQ (track->getStepValue (3), 30);
    EXPECT_EQ (track->getStepValue (4), 127);
    EXPECT_EQ (track->getStepValue (11), 110);
    EXPECT_EQ (track->getStepValue (12), 0);    // short: missing bytes read 0
    EXPECT_EQ (track->getStepValue (15), 0);
}

//==============================================================================
// Thumbnail.

TEST_F (SeqClassTest, ThumbnailPressOnlyAsksToOpenTheTrackButTheWheelEdits)
{
    auto& t = make (2, 1.0f, { 220, 20, 136, 60 });
    t.displayMode = SeqClass::thumbnailMode;

    SyntheticMouse::press (t, 20, 40);
    SyntheticMouse::drag (t, 20, 10);
    SyntheticMouse::release (t, 20, 10);
    // The request carries 120, not the 122 of the column under the pointer.
    EXPECT_EQ (take(), Events ({ { 69, 120, 0 } }));
    // The release starts the timer here too, but there is no open gesture for it to end.
    EXPECT_EQ (endAfterRelease(), Events());

    // Columns of 8 pixels here.
    t.setStepValue (2, 10);
    wheel (20, 1.0f);
    EXPECT_EQ (take(), Events ({ begin (2), value (2, 11), end (2) }));
}

//==============================================================================
// Labels and pictures.

struct NoteRow
{
    int value;
    const char* name;
};

// An octave has 24 quarter tones. 125 / 24 is 5 with 5 left; half of that, truncated, is semitone
// 2, D, and the odd remainder adds the plus: D+5. 60 leaves 12, semitone 6, hence F#2 without a
// plus.
TEST (SeqClassNoteNames, QuarterTonesFromC0)
{
    const NoteRow rows[] = { { 0, "C0" }, { 1, "C+0" }, { 2, "C#0" }, { 23, "B+0" }, { 24, "C1" },
                             { 60, "F#2" }, { 125, "D+5" }, { 127, "D#+5" } };

    for (const auto& row : rows)
        EXPECT_EQ (SeqClass::quarterToneNoteName (row.value), row.name) << row.value;
}

TEST_F (SeqClassTest, PitchDestinationsSwitchTheLabelsToNoteNames)
{
    // The rows probe both edges of the range 1 to 3 and go back to false after true, so a switch
    // that stuck would show.
    const std::pair<int, bool> rows[] = { { 1, true }, { 0, false }, { 2, true }, { 3, true }, { 4, false },
                                          { 47, false } };

    for (const auto& [destination, names] : rows)
    {
        track->setDestination (destination);
        EXPECT_EQ (track->showsNoteNames(), names) << destination;
    }
}

bool allPixels (const juce::Image& image, juce::uint32 argb)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getARGB() != argb)
                return false;

    return true;
}

TEST_F (SeqClassTest, LabelsBecomePlainTagsWhenTooSmallForText)
{
    // 136 x 60 at scale 0.5: xScale 0.13.
    auto& small = make (0, 0.5f, { 220, 20, 136, 60 });
    ASSERT_LT (small.getXScale(), 0.2f);
    EXPECT_TRUE (allPixels (small.makeLabelPicture (64), 0xff4797ee));

    // This destroys the track behind small, which must not be used from here on.
    auto& normal = make (0);
    const auto label = normal.makeLabelPicture (64);
    EXPECT_EQ (label.getWidth(), 30);
    EXPECT_EQ (label.getHeight(), 13);
    EXPECT_EQ (label.getPixelAt (0, 0).getARGB(), 0xff0d0d0du);
    EXPECT_EQ (label.getPixelAt (1, 5).getARGB(), 0xff4797eeu);
    EXPECT_FALSE (allPixels (label, 0xff4797ee));
}

TEST_F (SeqClassTest, StripCellTextFollowsTheValue)
{
    // Dim "RST", lit "RST" and lit "OFF" differ from one another.
    const auto dim = track->makeTopCellPicture (40);
    const auto reset = track->makeTopCellPicture (126);
    const auto rest = track->makeTopCellPicture (127);

    EXPECT_EQ (dim.getWidth(), 30);
    EXPECT_EQ (dim.getHeight(), 13);
    EXPECT_FALSE (PictureProbe::showsPicture (dim, {}, reset, reset.getBounds()));
    EXPECT_FALSE (PictureProbe::showsPicture (reset, {}, rest, rest.getBounds()));
    // Values under 126 share the dim cell, so 0 and 40 give the same picture.
    EXPECT_TRUE (PictureProbe::showsPicture (dim, {}, track->makeTopCellPicture (0), dim.getBounds()));
}

TEST_F (SeqClassTest, EachBarCarriesItsLabelAtItsHeight)
{
    track->setStepValue (0, 125);
    track->setStepValue (5, 0);
    track->setStepValue (9, 62);
    track->setStepValue (12, 126);
    const auto image = PictureProbe::render (*track);

    // Label tops: trunc((125 - v) x (155 - 30) / 125) + 17; x one unit right of the column.
    EXPECT_TRUE (PictureProbe::showsPicture (image, { 1, 17 }, track->makeLabelPicture (125), { 0, 0, 30, 13 }));
    EXPECT_TRUE (PictureProbe::showsPicture (image, { 161, 142 }, track->makeLabelPicture (0), { 0, 0, 30, 13 }));
    // 125 - 62 = 63 and 63 + 17 = 80. A drag to 62 has the pointer at y 86, the middle row of this
    // 13 row label, so the drag and the drawing formulas have to change together.
    EXPECT_TRUE (PictureProbe::showsPicture (image, { 289, 80 }, track->makeLabelPicture (62), { 0, 0, 30, 13 }));

    // "RST" and "OFF" steps show their strip cell and no bar.
    EXPECT_TRUE (PictureProbe::showsPicture (image, { 385, 2 }, track->makeTopCellPicture (126), { 0, 0, 30, 13 }));
    EXPECT_TRUE (PictureProbe::showsPicture (image, { 1, 2 }, track->makeTopCellPicture (125), { 0, 0, 30, 13 }));
    EXPECT_FALSE (PictureProbe::showsPicture (image, { 385, 80 }, track->makeLabelPicture (62), { 0, 0, 30, 13 }));
}

TEST_F (SeqClassTest, PaintsInEveryViewAndZoom)
{
    const juce::Rectangle<int> places[] = { { 149, 2, 522, 155 }, { 88, 100, 976, 522 }, { 220, 20, 136, 60 } };

    // mode is both the index of a place and the display mode number, so the order of the places
    // has to match the modes.
    for (int mode = 0; mode < 3; ++mode)
    {
        for (float scale : { 0.3f, 1.0f, 1.3f })
        {
            auto& t = make (1, scale, places[mode]);
            t.displayMode = mode;
            t.setDestination (1);

            for (int s = 0; s < 16; ++s)
                t.setStepValue (s, s * 8);

            const auto image = PictureProbe::render (t);
            ASSERT_TRUE (image.isValid()) << mode << " " << scale;
            EXPECT_TRUE (PictureProbe::hasInk (image, image.getBounds())) << mode << " " << scale;
        }
    }
}
} // namespace
