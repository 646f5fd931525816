/*
 * Drives an envelope graph with synthetic mouse events and checks where its corners lie, which
 * handle a point hits, how pixels become values and which change kinds listeners receive. The
 * fixture's recorder reads changeKind at each change callback, and kinds() hands over what has
 * gathered since the last call. A left press on a handle reports 67, a changed value 1, and the
 * end of the gesture 66, sent by the timer after the release or by the next press; a right press
 * reports 100. Handles 0, 1 and 2 are the peak, the plateau and the release end.
 */
#include "editor/controls/Envel.h"
#include "tests/support/common/ChangeRecorder.h"
#include "tests/support/editor/PictureProbe.h"
#include "tests/support/editor/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
using Kinds = std::vector<int>;

class EnvelTest : public ::testing::Test
{
protected:
    EnvelTest()
    {
        graph.setSize (226, 82);
    }

    // The four values are plain fields, so updatePath() has to follow to bring the outline up to
    // them.
    void setAll (float v)
    {
        graph.attack = graph.decay = graph.sustain = graph.release = v;
        graph.updatePath();
    }

    Kinds kinds() { return recorder.take(); }

    Envel graph;
    // Declared after graph because it is built on a reference to it and must be destroyed first.
    ChangeRecorder recorder { graph, [this] { return graph.changeKind; } };
};

void expectCorner (const Envel& graph, int index, float x, float y)
{
    const auto corner = graph.getCorner (index);
    EXPECT_NEAR (corner.x, x, 0.005f) << "corner " << index;
    EXPECT_NEAR (corner.y, y, 0.005f) << "corner " << index;
}

TEST_F (EnvelTest, CornersAfterConstruction)
{
    EXPECT_EQ (graph.attack, 30.0f);
    EXPECT_EQ (graph.release, 30.0f);
    EXPECT_FLOAT_EQ (graph.scale, 1.0f);
    EXPECT_FALSE (graph.isTimerRunning());

    // One unit is 48 / 127, about 0.378 pixels: 30 units put the peak at 16 + 11.34 = 27.34 and
    // the plateau at 70 - 11.34 = 58.66. The plateau is about 37.8 pixels long whatever the
    // values.
    expectCorner (graph, 0, 16.0f, 70.0f);
    expectCorner (graph, 1, 27.34f, 16.0f);
    expectCorner (graph, 2, 38.68f, 58.66f);
    expectCorner (graph, 3, 76.47f, 58.66f);
    expectCorner (graph, 4, 87.81f, 70.0f);
}

TEST_F (EnvelTest, CornersAtTheEndsOfTheRange)
{
    // At 127 each of the three times adds 48 pixels, so the end lies at 16 + 3 * 48 + 37.8 =
    // 197.8.
    setAll (127.0f);
    EXPECT_NEAR (graph.getCorner (4).x, 197.8f, 0.01f);
    EXPECT_NEAR (graph.getCorner (2).y, 22.0f, 0.01f);

    setAll (0.0f);
    expectCorner (graph, 1, 16.0f, 16.0f);
    expectCorner (graph, 2, 16.0f, 70.0f);
    expectCorner (graph, 3, 53.8f, 70.0f);
    expectCorner (graph, 4, 53.8f, 70.0f);
}

TEST_F (EnvelTest, OutlineFollowsTheScale)
{
    // (90, 100) lies inside the filled shape at scale 1.5 (under the plateau, which spans x 58
    // to 114.7 and y 88 to 105 there) and far below the unscaled one.
    const auto isFilled = [] (juce::Colour c) { return c.getRed() > 60 && c.getRed() > c.getBlue() + 40; };

    graph.scale = 1.5f;
    graph.setSize (339, 123);
    EXPECT_TRUE (isFilled (PictureProbe::render (graph).getPixelAt (90, 100)));

    // Rebuilt from the values too: with short times the shape ends left of it.
    setAll (0.0f);
    graph.repaint();
    EXPECT_FALSE (isFilled (PictureProbe::render (graph).getPixelAt (90, 100)));
}

struct HandleRow
{
    float values;
    float scale;
    int x;
    int y;
    int handle;
};

std::ostream& operator<< (std::ostream& out, const HandleRow& row)
{
    return out << "values " << row.values << " scale " << row.scale << " at (" << row.x << ", " << row.y << ")";
}

class EnvelHandle : public EnvelTest, public ::testing::WithParamInterface<HandleRow> {};

// The peak and the release end reach 7 pixels times the scale, with the limit itself outside: at
// scale 1 the peak at (16, 16) is missed at y 23. With all values 0 the plateau's right end and
// the release end meet at (53.8, 70), where the release end wins.
TEST_P (EnvelHandle, HitTestOrderIsPeakReleaseEndPlateau)
{
    const auto& row = GetParam();
    graph.scale = row.scale;
    setAll (row.values);

    EXPECT_EQ (graph.handleAt (row.x, row.y), row.handle);
}

INSTANTIATE_TEST_SUITE_P (Points, EnvelHandle, ::testing::Values (
    HandleRow { 0.0f, 1.0f, 54, 70, 2 },
    HandleRow { 0.0f, 1.0f, 30, 70, 1 },
    HandleRow { 0.0f, 1.0f, 16, 16, 0 },
    HandleRow { 0.0f, 1.0f, 16, 23, -1 },
    HandleRow { 30.0f, 1.0f, 27, 16, 0 },
    HandleRow { 30.0f, 1.0f, 60, 59, 1 },
    HandleRow { 30.0f, 1.0f, 88, 70, 2 },
    HandleRow { 30.0f, 1.0f, 120, 40, -1 },
    // At scale 1.5 the release end (131.7, 105) reaches from y 94.5 to 115.5, open.
    HandleRow { 30.0f, 1.5f, 131, 94, -1 },
    HandleRow { 30.0f, 1.5f, 131, 95, 2 },
    HandleRow { 30.0f, 1.5f, 131, 115, 2 },
    HandleRow { 30.0f, 1.5f, 131, 116, -1 },
    HandleRow { 30.0f, 1.5f, 41, 24, 0 }));

//==============================================================================
struct AttackDragRow
{
    int dx;
    float attack;
};

std::ostream& operator<< (std::ostream& out, const AttackDragRow& row)
{
    return out << "dx " << row.dx;
}

class EnvelAttackDrag : public EnvelTest, public ::testing::WithParamInterface<AttackDragRow> {};

// The drag rate is separate from the drawn 0.378 pixels per unit: dx / 1.5 is added to the value
// at the press and the sum is rounded to the nearest whole number. From 30, dx 1 gives 30.67 and
// so 31, dx 4 gives 32.67 and so 33, and dx -1 gives 29.33 and so 29.
TEST_P (EnvelAttackDrag, OneUnitPerOneAndAHalfPixels)
{
    SyntheticMouse::press (graph, 27, 16);
    EXPECT_EQ (kinds(), Kinds ({ 67 }));

    SyntheticMouse::drag (graph, (float) (27 + GetParam().dx), 16);

    EXPECT_EQ (graph.attack, GetParam().attack);
    EXPECT_EQ (kinds(), Kinds ({ 1 }));
    EXPECT_EQ (graph.getText(), juce::String ((int) GetParam().attack));
    EXPECT_EQ (graph.decay, 30.0f);
}

INSTANTIATE_TEST_SUITE_P (Pixels, EnvelAttackDrag, ::testing::Values (
    AttackDragRow { 1, 31.0f }, AttackDragRow { 2, 31.0f }, AttackDragRow { 3, 32.0f },
    AttackDragRow { 4, 33.0f }, AttackDragRow { -1, 29.0f }, AttackDragRow { 30, 50.0f }));

TEST_F (EnvelTest, PlateauDraggedUpRaisesSustainOnly)
{
    SyntheticMouse::press (graph, 60, 59);
    SyntheticMouse::drag (graph, 60, 29);

    EXPECT_EQ (graph.sustain, 50.0f);
    EXPECT_EQ (graph.decay, 30.0f);
    // The decay half stays blank because a purely vertical drag left it alone; 30 pixels up are 20
    // units.
    EXPECT_EQ (graph.getText(), "  , 50");
    EXPECT_EQ (kinds(), Kinds ({ 67, 1 }));
}

TEST_F (EnvelTest, PlateauDraggedDiagonallyChangesDecayAndSustainInOneEvent)
{
    SyntheticMouse::press (graph, 60, 59);
    kinds();
    // Six pixels right and six up are four units each, sent as one report rather than one per
    // value.
    SyntheticMouse::drag (graph, 66, 53);

    EXPECT_EQ (graph.decay, 34.0f);
    EXPECT_EQ (graph.sustain, 34.0f);
    EXPECT_EQ (graph.getText(), "34 , 34");
    EXPECT_EQ (kinds(), Kinds ({ 1 }));
    EXPECT_NEAR (graph.getCorner (2).x, 27.34f + 34.0f * Envel::pixelsPerUnit, 0.01f);
}

TEST_F (EnvelTest, ReleaseEndStopsAt127)
{
    SyntheticMouse::press (graph, 88, 70);
    // 212 pixels would add 141 units, but the value is held at 127. Further drags that leave it
    // there report nothing, and vertical movement does not count for this handle.
    SyntheticMouse::drag (graph, 300, 70);
    EXPECT_EQ (graph.release, 127.0f);
    EXPECT_EQ (kinds(), Kinds ({ 67, 1 }));   // the press's begin is delivered at once, never overtaken

    SyntheticMouse::drag (graph, 320, 70);
    SyntheticMouse::drag (graph, 320, 10);
    EXPECT_TRUE (kinds().empty());
    EXPECT_EQ (graph.release, 127.0f);
    EXPECT_EQ (graph.sustain, 30.0f);
}

TEST_F (EnvelTest, ValuesStayWithinTheirRangeWhenDraggedDown)
{
    SyntheticMouse::press (graph, 60, 59);
    SyntheticMouse::drag (graph, -200, 400);

    EXPECT_EQ (graph.decay, 0.0f);
    EXPECT_EQ (graph.sustain, 0.0f);
}

TEST_F (EnvelTest, AGestureEndsAfterTheReleaseOfAPressOnAHandleOnly)
{
    SyntheticMouse::press (graph, 27, 16);
    SyntheticMouse::release (graph, 27, 16);
    EXPECT_TRUE (graph.isTimerRunning());
    // Called by hand so the test need not wait for the real timer; the callback stops the timer as
    // well as reporting the end.
    graph.timerCallback();
    EXPECT_FALSE (graph.isTimerRunning());
    EXPECT_EQ (kinds(), Kinds ({ 67, 66 }));

    // A press that misses every handle began nothing, so its release ends nothing.
    SyntheticMouse::press (graph, 150, 30);
    EXPECT_TRUE (kinds().empty());
    SyntheticMouse::drag (graph, 170, 30);
    EXPECT_TRUE (kinds().empty());
    SyntheticMouse::release (graph, 170, 30);
    EXPECT_FALSE (graph.isTimerRunning());
    EXPECT_TRUE (kinds().empty());
}

TEST_F (EnvelTest, APressBeforeTheLastEndWasReportedReportsThatEndFirst)
{
    SyntheticMouse::press (graph, 27, 16);
    SyntheticMouse::release (graph, 27, 16);
    // This press arrives while the first end is still waiting for the timer, so it must deliver
    // that 66 before its own 67.
    SyntheticMouse::press (graph, 27, 16);
    SyntheticMouse::release (graph, 27, 16);
    graph.timerCallback();

    EXPECT_EQ (kinds(), Kinds ({ 67, 66, 67, 66 }));
}

TEST_F (EnvelTest, RightPressReportsAndItsReleaseStartsNoTimer)
{
    SyntheticMouse::press (graph, 27, 16, SyntheticMouse::right);
    EXPECT_EQ (kinds(), Kinds ({ 100 }));

    SyntheticMouse::drag (graph, 60, 16);
    SyntheticMouse::release (graph, 60, 16, SyntheticMouse::right);
    EXPECT_FALSE (graph.isTimerRunning());
    EXPECT_EQ (graph.attack, 30.0f);
    EXPECT_TRUE (kinds().empty());
}

TEST_F (EnvelTest, DrawsItsPicturesAtEveryScale)
{
    for (float scale : { 0.38f, 1.0f, 1.2f })
    {
        graph.scale = scale;
        graph.setSize ((int) (226 * scale), (int) (82 * scale));
        const auto image = PictureProbe::render (graph);

        EXPECT_TRUE (PictureProbe::hasInk (image, image.getBounds())) << scale;
    }
}
}
