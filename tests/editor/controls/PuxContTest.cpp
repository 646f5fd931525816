/*
 * Exercises a control that is a knob, a switch, a centred switch or a value menu, according to its
 * style. It asks rather than acts: mouse input sets requestedValue and reports a change kind, and
 * the shown value moves when the test, as owner, calls setValue(). A knob press reports 67, a
 * dragged value 1, a toggle 64, the wheel 65, a wanted menu 99 and a right press 100. The end of a
 * gesture is 66, sent by the timer after the release or by the next press. make() builds the
 * control and its recorder; kinds() empties the recorder.
 */
#include "core/model/ParDes.h"
#include "editor/controls/PuxCont.h"
#include "editor/look/QuorixImages.h"
#include "tests/support/common/ChangeRecorder.h"
#include "tests/support/editor/PeerMouse.h"
#include "tests/support/editor/PictureProbe.h"
#include "tests/support/editor/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
using Kinds = std::vector<int>;

class PuxContTest : public ::testing::Test
{
protected:
    /** A control of the panel's usual sizes: knobs 65 x 64, switches 105 x 20, centred
        switches 65 x 32, menus 100 x 32; its top edge at y 26. */
    PuxCont& make (int style, int minValue, int maxValue, int startValue = 0)
    {
        recorder.reset();
        made = std::make_unique<PuxCont>();

        const int width = style == PuxCont::switchStyle ? 105 : (style == PuxCont::valueMenuStyle ? 100 : 65);
        const int height = style == PuxCont::knobStyle ? 64 : (style == PuxCont::switchStyle ? 20 : 32);
        made->setup (16, "Mix", 42, 42, width, height, minValue, maxValue, style, 222);
        made->setValue (startValue, juce::String (startValue));

        recorder = std::make_unique<ChangeRecorder> (*made, [this] { return made->changeKind; });
        return *made;
    }

    Kinds kinds() { return recorder->take(); }

    void TearDown() override
    {
        recorder.reset();
        made.reset();
    }

    std::unique_ptr<PuxCont> made;
    std::unique_ptr<ChangeRecorder> recorder;
};

//==============================================================================
TEST_F (PuxContTest, ConstructionAndSetupState)
{
    PuxCont fresh;
    EXPECT_EQ (fresh.value, -1);
    EXPECT_EQ (fresh.section, -1);
    EXPECT_EQ (fresh.style, 0);
    EXPECT_EQ (fresh.displayCode, 0);
    EXPECT_FLOAT_EQ (fresh.scale, 1.0f);
    EXPECT_TRUE (fresh.label.isEmpty());

    fresh.setup (25, "Amount", 172, 205, 65, 64, 0, 254, 3, 555);
    EXPECT_EQ (fresh.value, 0);
    EXPECT_EQ (fresh.paramIndex, 25);
    EXPECT_EQ (fresh.label, "Amount");
    EXPECT_EQ (fresh.minValue, 0);
    EXPECT_EQ (fresh.maxValue, 254);
    EXPECT_EQ (fresh.style, 3);
    EXPECT_EQ (fresh.displayCode, 555);
    // The top edge is 16 above the y passed in: 205 becomes 189.
    EXPECT_EQ (fresh.getBounds(), juce::Rectangle<int> (172, 189, 65, 64));
    EXPECT_EQ (fresh.getKnobFrame(), 0);
}

struct ScaleRow
{
    float scale;
    juce::Rectangle<int> bounds;
};

std::ostream& operator<< (std::ostream& out, const ScaleRow& row)
{
    return out << "scale " << row.scale;
}

class PuxContScale : public ::testing::TestWithParam<ScaleRow> {};

// Each number is scaled from the unscaled bounds and cut down, not rounded: at 1.5 the width 65
// becomes 97.5 and so 97, and at 0.38 the x of 42 becomes 15.96 and so 15.
TEST_P (PuxContScale, BoundsAreTheUnscaledOnesTimesTheScaleTruncated)
{
    PuxCont knob;
    knob.setup (0, "Osc 1 Freq", 42, 42, 65, 64, 0, 120, 3, 778);
    knob.setScale (GetParam().scale);

    EXPECT_EQ (knob.getBounds(), GetParam().bounds);
}

INSTANTIATE_TEST_SUITE_P (EditorZooms, PuxContScale, ::testing::Values (
    ScaleRow { 1.0f, { 42, 26, 65, 64 } },
    ScaleRow { 1.5f, { 63, 39, 97, 96 } },
    ScaleRow { 0.38f, { 15, 9, 24, 24 } },
    ScaleRow { 1.2f, { 50, 31, 78, 76 } }));

TEST_F (PuxContTest, SetPositionMovesAndKeepsTheScale)
{
    auto& knob = make (PuxCont::knobStyle, 0, 127);
    knob.setScale (1.5f);
    // The offset of 16 scales with the rest: (50 - 16) * 1.5 = 51.
    knob.setPosition (100, 50);

    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (150, 51, 97, 96));
}

//==============================================================================
struct FrameRow
{
    int minValue;
    int maxValue;
    int value;
    int frame;
};

std::ostream& operator<< (std::ostream& out, const FrameRow& row)
{
    return out << row.minValue << ".." << row.maxValue << " value " << row.value;
}

class PuxContKnobFrame : public ::testing::TestWithParam<FrameRow> {};

// Frames run from 0 to 56 and the nearest is taken: in 0 to 127 the value 63 gives 63 * 56 / 127 =
// 27.8 and so 28, while 1 gives 0.44 and so 0. The lower end is subtracted first: 140 in 30 to 250
// is 110 of 220, which is frame 28.
TEST_P (PuxContKnobFrame, ShownValuePicksTheFilmStripFrame)
{
    const auto& row = GetParam();
    PuxCont knob;
    knob.setup (101, "Tempo", 0, 16, 65, 64, row.minValue, row.maxValue, 3, 0);
    // setValue() skips a value that is already shown, so -1 makes sure the row's value is taken up
    // even where setup left the same one.
    knob.value = -1;
    knob.setValue (row.value, "x");

    EXPECT_EQ (knob.getKnobFrame(), row.frame);
}

INSTANTIATE_TEST_SUITE_P (Ranges, PuxContKnobFrame, ::testing::Values (
    FrameRow { 0, 127, 0, 0 }, FrameRow { 0, 127, 1, 0 }, FrameRow { 0, 127, 63, 28 },
    FrameRow { 0, 127, 126, 56 }, FrameRow { 0, 127, 127, 56 },
    FrameRow { 30, 250, 30, 0 }, FrameRow { 30, 250, 140, 28 }, FrameRow { 30, 250, 250, 56 },
    FrameRow { 0, 5, 0, 0 }, FrameRow { 0, 5, 1, 11 }, FrameRow { 0, 5, 2, 22 },
    FrameRow { 0, 5, 3, 34 }, FrameRow { 0, 5, 4, 45 }, FrameRow { 0, 5, 5, 56 }));

// The arguments are value, lowest and highest. An empty range (0 to 0) has no span to divide by,
// and a reversed one (9 to 3) is treated the same way.
TEST (PuxContKnobFrame, KnobWithoutARangeStaysAtTheFirstFrame)
{
    EXPECT_EQ (PuxCont::knobFrameFor (0, 0, 0), 0);
    EXPECT_EQ (PuxCont::knobFrameFor (7, 9, 3), 0);
}

// Repeating the shown value does nothing, even with a new text. An owner that needs the text
// replaced sets value to -1 first, which makes the same number count as new.
TEST_F (PuxContTest, SetValueIgnoresTheShownValueUntilTheOwnerForgetsIt)
{
    auto& knob = make (PuxCont::knobStyle, 0, 127, 40);

    knob.setValue (40, "new");
    EXPECT_EQ (knob.text, "40");

    knob.value = -1;
    knob.setValue (40, "new");
    EXPECT_EQ (knob.value, 40);
    EXPECT_EQ (knob.text, "new");

    knob.setValue (300, "127");
    EXPECT_EQ (knob.value, 127);
    EXPECT_EQ (knob.getKnobFrame(), 56);

    // Showing a value is not a report.
    EXPECT_TRUE (kinds().empty());
}

//==============================================================================
// Knob gestures.

TEST_F (PuxContTest, KnobDragReportsBeginValuesAndEndAfterTheRelease)
{
    auto& knob = make (PuxCont::knobStyle, 0, 127, 64);

    SyntheticMouse::press (knob, 30, 30);
    EXPECT_EQ (kinds(), Kinds ({ 67 }));

    // Right and up both count as more: 3 right and 2 up make 64 + 5 = 69.
    SyntheticMouse::drag (knob, 33, 28);
    EXPECT_EQ (kinds(), Kinds ({ 1 }));
    EXPECT_EQ (knob.requestedValue, 69);
    EXPECT_EQ (knob.value, 64);   // the owner decides

    SyntheticMouse::release (knob, 33, 28);
    EXPECT_TRUE (knob.isTimerRunning());

    // The end is reported by the timer alone.
    knob.stopTimer();
    // With the real timer stopped, nothing may arrive while kinds() lets messages run; the end has
    // to come from the direct call that follows.
    EXPECT_TRUE (kinds().empty());

    knob.timerCallback();
    EXPECT_FALSE (knob.isTimerRunning());
    EXPECT_EQ (kinds(), Kinds ({ 66 }));
}

// The press's 67 is delivered at once, so the later 1 cannot replace it, while the two drags share
// one pending report. Drags are measured from the press point, not from the last move: 64 + 10 =
// 74, where a step from the last move would give 64 + 5 = 69.
TEST_F (PuxContTest, ValuesBeforeDeliveryCoalesceIntoTheLastButTheBeginIsNeverLost)
{
    auto& knob = make (PuxCont::knobStyle, 0, 127, 64);

    SyntheticMouse::press (knob, 30, 30);
    SyntheticMouse::drag (knob, 35, 30);
    SyntheticMouse::drag (knob, 40, 30);

    EXPECT_EQ (kinds(), Kinds ({ 67, 1 }));
    EXPECT_EQ (knob.requestedValue, 74);
}

struct DragRow
{
    int maxValue;
    int start;
    int dx;
    int dy;
    int expected;   // requested value, or -1 for no report
};

std::ostream& operator<< (std::ostream& out, const DragRow& row)
{
    return out << "max " << row.maxValue << " from " << row.start << " by (" << row.dx << ", " << row.dy << ")";
}

class PuxContDrag : public PuxContTest, public ::testing::WithParamInterface<DragRow> {};

// With a range of 15 or 127 one pixel is one value; with a range of 5 one value takes 15 pixels.
// Right adds and down subtracts before the division, so (15, 15) cancels out. The remainder is
// dropped towards zero: -29 is one step down, not two.
TEST_P (PuxContDrag, StepsPerPixelDependOnTheRange)
{
    const auto& row = GetParam();
    auto& knob = make (PuxCont::knobStyle, 0, row.maxValue, row.start);

    SyntheticMouse::press (knob, 30, 30);
    kinds();
    SyntheticMouse::drag (knob, (float) (30 + row.dx), (float) (30 + row.dy));
    const auto reported = kinds();

    if (row.expected < 0)
    {
        EXPECT_TRUE (reported.empty());
        return;
    }

    EXPECT_EQ (reported, Kinds ({ 1 }));
    EXPECT_EQ (knob.requestedValue, row.expected);
}

INSTANTIATE_TEST_SUITE_P (Ranges, PuxContDrag, ::testing::Values (
    DragRow { 5, 2, 14, 0, -1 },
    DragRow { 5, 2, 15, 0, 3 },
    DragRow { 5, 2, 15, 15, -1 },
    DragRow { 5, 2, 0, 15, 1 },
    DragRow { 5, 2, -29, 0, 1 },
    DragRow { 14, 2, 1, 0, -1 },
    DragRow { 15, 2, 1, 0, 3 },
    DragRow { 127, 64, 3, -2, 69 },
    DragRow { 127, 64, -1, 1, 62 },
    DragRow { 127, 120, 200, 0, 127 },
    DragRow { 127, 5, -10, 0, 0 }));

TEST_F (PuxContTest, DragPastTheEndSendsNothingOnceTheEndIsShown)
{
    auto& knob = make (PuxCont::knobStyle, 0, 127, 120);

    SyntheticMouse::press (knob, 30, 30);
    SyntheticMouse::drag (knob, 60, 30);
    EXPECT_EQ (kinds(), Kinds ({ 67, 1 }));
    EXPECT_EQ (knob.requestedValue, 127);

    // The test plays the owner here. From now on 127 is both shown and asked for, and a request
    // equal to the shown value is not sent.
    knob.setValue (127, "127");
    SyntheticMouse::drag (knob, 70, 20);
    SyntheticMouse::drag (knob, 90, 10);
    EXPECT_TRUE (kinds().empty());
}

TEST_F (PuxContTest, DragWithoutAKnobPressDoesNothing)
{
    auto& knob = make (PuxCont::knobStyle, 0, 127, 64);
    SyntheticMouse::drag (knob, 60, 30);

    auto& menu = make (PuxCont::valueMenuStyle, 0, 3, 1);
    SyntheticMouse::press (menu, 10, 5);
    SyntheticMouse::drag (menu, 60, 5);

    EXPECT_TRUE (kinds().empty());
}

//==============================================================================
// Switches.

struct SwitchRow
{
    int style;
    float scale;
    int x;
    bool toggles;
};

std::ostream& operator<< (std::ostream& out, const SwitchRow& row)
{
    return out << "style " << row.style << " scale " << row.scale << " x " << row.x;
}

class PuxContSwitch : public PuxContTest, public ::testing::WithParamInterface<SwitchRow> {};

// In unscaled pixels a plain switch answers below x 25 and a centred one between 22 and 42, limits
// excluded. The limits grow with the scale: at 1.5 the first is 37.5, so 37 toggles and 38 does
// not.
TEST_P (PuxContSwitch, TogglesOnlyOnItsActiveArea)
{
    const auto& row = GetParam();
    auto& control = make (row.style, 0, 1, 0);
    control.setScale (row.scale);

    SyntheticMouse::press (control, (float) row.x, 5);

    if (row.toggles)
    {
        EXPECT_EQ (kinds(), Kinds ({ 64 }));
        EXPECT_EQ (control.requestedValue, 1);
    }
    else
    {
        EXPECT_TRUE (kinds().empty());
    }

    // The release ends the toggle's gesture 100 ms later; a press on the dead area began
    // none, so its release ends none.
    SyntheticMouse::release (control, (float) row.x, 5);
    EXPECT_EQ (control.isTimerRunning(), row.toggles);

    if (row.toggles)
    {
        control.timerCallback();
        EXPECT_EQ (kinds(), Kinds ({ 66 }));
    }
    else
    {
        EXPECT_TRUE (kinds().empty());
    }
}

// The second press comes before the timer has reported the first end, so it sends that 66 itself;
// otherwise the listener would see two begins in a row.
TEST_F (PuxContTest, APressBeforeTheLastEndWasReportedReportsThatEndFirst)
{
    auto& knob = make (PuxCont::knobStyle, 0, 127, 64);

    SyntheticMouse::press (knob, 30, 30);
    SyntheticMouse::release (knob, 30, 30);
    SyntheticMouse::press (knob, 30, 30);
    SyntheticMouse::release (knob, 30, 30);
    knob.timerCallback();

    EXPECT_EQ (kinds(), Kinds ({ 67, 66, 67, 66 }));
}

INSTANTIATE_TEST_SUITE_P (Areas, PuxContSwitch, ::testing::Values (
    SwitchRow { 1, 1.0f, 0, true }, SwitchRow { 1, 1.0f, 24, true }, SwitchRow { 1, 1.0f, 25, false },
    SwitchRow { 1, 1.5f, 37, true }, SwitchRow { 1, 1.5f, 38, false },
    SwitchRow { 101, 1.0f, 22, false }, SwitchRow { 101, 1.0f, 23, true }, SwitchRow { 101, 1.0f, 41, true },
    SwitchRow { 101, 1.0f, 42, false },
    SwitchRow { 101, 1.5f, 33, false }, SwitchRow { 101, 1.5f, 34, true }, SwitchRow { 101, 1.5f, 62, true },
    SwitchRow { 101, 1.5f, 63, false }));

TEST_F (PuxContTest, ToggleAsksForTheOtherValue)
{
    auto& control = make (PuxCont::switchStyle, 0, 1, 1);

    SyntheticMouse::press (control, 5, 5);
    EXPECT_EQ (kinds(), Kinds ({ 64 }));
    EXPECT_EQ (control.requestedValue, 0);

    SyntheticMouse::release (control, 5, 5);
    control.timerCallback();
    EXPECT_EQ (kinds(), Kinds ({ 66 }));
}

//==============================================================================
// Value menus.

struct MenuRow
{
    float scale;
    int pressY;
    int releaseY;
    bool wanted;
};

std::ostream& operator<< (std::ostream& out, const MenuRow& row)
{
    return out << "scale " << row.scale << " press " << row.pressY << " release " << row.releaseY;
}

class PuxContMenu : public PuxContTest, public ::testing::WithParamInterface<MenuRow> {};

// The box takes the top 18 unscaled pixels: 17 is on it and 18 is not, and at 1.5 the limit is 27.
// The wish is reported once, with no begin and no delayed end, so no timer may run.
TEST_P (PuxContMenu, WantedOnlyWhenPressAndReleaseAreOnTheBox)
{
    const auto& row = GetParam();
    auto& menu = make (PuxCont::valueMenuStyle, 0, 3, 1);
    menu.setScale (row.scale);

    SyntheticMouse::press (menu, 20, (float) row.pressY);
    SyntheticMouse::release (menu, 20, (float) row.releaseY);

    EXPECT_EQ (kinds(), row.wanted ? Kinds ({ 99 }) : Kinds());
    EXPECT_FALSE (menu.isTimerRunning());
}

INSTANTIATE_TEST_SUITE_P (Heights, PuxContMenu, ::testing::Values (
    MenuRow { 1.0f, 17, 17, true }, MenuRow { 1.0f, 0, 10, true },
    MenuRow { 1.0f, 17, 18, false }, MenuRow { 1.0f, 18, 17, false },
    MenuRow { 1.5f, 26, 26, true }, MenuRow { 1.5f, 27, 20, false }));

// y 25 is below the box. If the first press stayed armed, the last release would ask for a menu
// although its own press missed the box.
TEST_F (PuxContTest, ArmedMenuIsDisarmedByItsRelease)
{
    auto& menu = make (PuxCont::valueMenuStyle, 0, 3, 1);

    SyntheticMouse::press (menu, 20, 5);
    SyntheticMouse::release (menu, 20, 25);
    SyntheticMouse::press (menu, 20, 25);
    SyntheticMouse::release (menu, 20, 5);

    EXPECT_TRUE (kinds().empty());
}

//==============================================================================
// Wheel and right button.

TEST_F (PuxContTest, WheelStepsOneValuePerEventInEveryStyle)
{
    for (int style : { 0, 1, 3, 101 })
    {
        auto& control = make (style, 0, 1, 0);

        // A wheel event is complete in itself: it reports 65 alone, with no begin, and starts no
        // timer for an end.
        SyntheticMouse::wheel (control, 0.8f);
        EXPECT_EQ (kinds(), Kinds ({ 65 })) << style;
        EXPECT_EQ (control.requestedValue, 1) << style;

        // The control has only asked for 1; the owner has to show it before another step up counts
        // as past the end.
        control.setValue (1, "1");
        SyntheticMouse::wheel (control, 0.05f);   // already at the end
        SyntheticMouse::wheel (control, 0.0f, 1.0f);   // sideways
        EXPECT_TRUE (kinds().empty()) << style;

        SyntheticMouse::wheel (control, -3.0f);
        EXPECT_EQ (kinds(), Kinds ({ 65 })) << style;
        EXPECT_EQ (control.requestedValue, 0) << style;
        EXPECT_FALSE (control.isTimerRunning()) << style;
    }
}

TEST_F (PuxContTest, RightPressReportsAndStartsNothing)
{
    auto& knob = make (PuxCont::knobStyle, 0, 127, 64);
    knob.section = 7;

    SyntheticMouse::press (knob, 30, 30, SyntheticMouse::right);
    EXPECT_EQ (kinds(), Kinds ({ 100 }));

    SyntheticMouse::drag (knob, 60, 30);
    SyntheticMouse::release (knob, 60, 30, SyntheticMouse::right);
    EXPECT_TRUE (kinds().empty());
    EXPECT_FALSE (knob.isTimerRunning());
}

TEST_F (PuxContTest, RightPressEndsAKnobDrag)
{
    auto& knob = make (PuxCont::knobStyle, 0, 127, 64);

    SyntheticMouse::press (knob, 30, 30);
    SyntheticMouse::press (knob, 30, 30, SyntheticMouse::right);
    kinds();

    SyntheticMouse::drag (knob, 60, 30);
    EXPECT_TRUE (kinds().empty());
}

// The shown value stays 15 throughout because nobody calls setValue(), so each request is judged
// against 15. The two ways of asking differ in the kind they report: 1 for requestValue(), 65 for
// requestValueByWheel().
TEST_F (PuxContTest, RequestsAreClampedAndEqualOnesSendNothing)
{
    auto& knob = make (PuxCont::knobStyle, 10, 20, 15);

    knob.requestValue (15);
    EXPECT_TRUE (kinds().empty());

    knob.requestValue (-4);
    EXPECT_EQ (kinds(), Kinds ({ 1 }));
    EXPECT_EQ (knob.requestedValue, 10);

    knob.requestValueByWheel (99);
    EXPECT_EQ (kinds(), Kinds ({ 65 }));
    EXPECT_EQ (knob.requestedValue, 20);
}

//==============================================================================
// Pictures and texts.

TEST_F (PuxContTest, EveryStyleDrawsAtEveryScale)
{
    for (int style : { 0, 1, 3, 101 })
    {
        for (float scale : { 0.38f, 1.0f, 1.2f })
        {
            auto& control = make (style, 0, style == 3 ? 127 : 1, 1);
            control.setScale (scale);
            const auto image = PictureProbe::render (control);

            ASSERT_TRUE (image.isValid()) << style << " " << scale;
            EXPECT_TRUE (PictureProbe::hasInk (image, image.getBounds())) << style << " " << scale;
        }
    }
}

TEST_F (PuxContTest, SwitchShowsTheOnFrameFromX36)
{
    auto& control = make (PuxCont::switchStyle, 0, 1, 0);
    // The strip holds the off frame at x 0 and the on frame beside it at x 36, each 36 x 20.
    const auto strip = QuorixImages::get ("switch_strip.png");

    // The label starts at x 36, over the frame's last column.
    EXPECT_TRUE (PictureProbe::showsPicture (PictureProbe::render (control), { 0, 0 }, strip, { 0, 0, 36, 20 }));

    // The on frame is overlaid with a faint glow; its corners lie outside the glow's ellipse.
    control.setValue (1, "");
    const auto image = PictureProbe::render (control);
    EXPECT_TRUE (PictureProbe::showsPicture (image, { 0, 0 }, strip, { 36, 0, 3, 3 }));
    EXPECT_FALSE (PictureProbe::showsPicture (image, { 0, 0 }, strip, { 36, 0, 36, 20 }));
}

TEST_F (PuxContTest, KnobShowsItsValueTextThroughTheParameterTexts)
{
    auto& knob = make (PuxCont::knobStyle, 0, 127, 0);
    // The control shows the text it is handed; turning 100 into that text is the caller's job, by
    // way of displayCode.
    knob.setValue (100, ParDes::valueText (knob.displayCode, 100));

    EXPECT_EQ (knob.text, ParDes::valueText (222, 100));
    EXPECT_EQ (knob.getKnobFrame(), PuxCont::knobFrameFor (100, 0, 127));
}

//==============================================================================
// Through the framework's own dispatch: the knob is a child of a window.

TEST (PuxContWindow, KnobGestureThroughTheWindow)
{
    // The knob, the recorder and the mouse are declared after window, so they are destroyed while
    // it still exists.
    juce::Component window;
    window.setSize (300, 200);
    PuxCont knob;
    knob.setup (3, "Glide", 42, 42, 65, 64, 0, 127, 3, 222);
    knob.setValue (64, "64");
    window.addAndMakeVisible (knob);
    ChangeRecorder recorder (knob, [&knob] { return knob.changeKind; });
    PeerMouse mouse (window);

    if (! mouse.isAvailable())
        GTEST_SKIP() << "no display";

    // The knob's top left corner is at (42, 26), so this point is (28, 24) inside it.
    mouse.press (70, 50);
    EXPECT_EQ (recorder.take(), Kinds ({ 67 }));

    mouse.drag (75, 45);
    mouse.release (75, 45);
    EXPECT_TRUE (knob.isTimerRunning());
    // Stopped before take(), which might otherwise give the timer time to add its 66 to this list.
    knob.stopTimer();
    EXPECT_EQ (recorder.take(), Kinds ({ 1 }));
    EXPECT_EQ (knob.requestedValue, 74);

    knob.timerCallback();
    EXPECT_EQ (recorder.take(), Kinds ({ 66 }));
}
}
