/*
 * Checks the arithmetic that keeps the editor in the proportions of its 1191 x 700 design.
 * EditorScale turns a width into a scale and converts between pixels and design units;
 * EditorSizeConstrainer uses the same proportions to correct window drags and to pick a size
 * inside an offered area. The tables give whole rectangles, so a rounding change of one pixel
 * shows.
 */
#include "editor/main/EditorScale.h"
#include "editor/window/EditorSizeConstrainer.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
TEST (EditorScale, TheHeightFollowsTheWidthInTheDesignsProportions)
{
    // Heights are rounded to the nearest pixel: 452 * 700 / 1191 = 265.65 gives 266, while 700 *
    // 700 / 1191 = 411.4 gives 411.
    const std::pair<int, int> rows[] = { { 1191, 700 }, { 452, 266 }, { 700, 411 }, { 1012, 595 }, { 1429, 840 } };

    for (const auto& [width, height] : rows)
        EXPECT_EQ (EditorScale::heightForWidth (width), height) << width;
}

TEST (EditorScale, PixelsAndDesignUnitsRoundTheWayTheirUseNeeds)
{
    const auto small = EditorScale::forWidth (452);
    EXPECT_FLOAT_EQ (small.scale, 452.0f / 1191.0f);
    // toPixels rounds down: 23 * 0.3795 = 8.73 gives 8. Going back, toDesignCovering rounds up,
    // 266 / 0.3795 = 700.9 to 701, and toDesignWithin rounds down, 258 / 0.3795 = 679.8 to 679.
    EXPECT_EQ (small.toPixels (23), 8);
    EXPECT_EQ (small.toPixels (680), 258);
    EXPECT_EQ (small.toDesignCovering (266), 701) << "design content that tall covers 266 pixels";
    EXPECT_EQ (small.toDesignWithin (258), 679) << "design content that tall ends above pixel 258";

    // Whole multiples stay whole despite the float scale.
    const auto design = EditorScale::forWidth (1191);
    EXPECT_EQ (design.toDesignCovering (700), 700);
    EXPECT_EQ (design.toDesignWithin (680), 680);
    // Dividing 452 by the float 452 / 1191 may land a hair above or below 1191. Plain rounding up
    // or down could then give 1192 or 1190.
    EXPECT_EQ (EditorScale::forWidth (452).toDesignCovering (452), 1191);
    EXPECT_EQ (EditorScale::forWidth (1429).toDesignWithin (1429), 1191);
}

TEST (EditorScale, DrawsAComponentAtTheScaleAndLeavesItAloneAtTheDesignSize)
{
    juce::Component page;
    page.setBounds (0, 23, 1191, 657);

    EditorScale (0.5f).apply (page);
    EXPECT_EQ (page.getTransform(), juce::AffineTransform::scale (0.5f));
    // The parent sees the smallest whole rectangle around the scaled one: the width 595.5 becomes
    // 596, the top 11.5 becomes 11, and the bottom 680 * 0.5 = 340 leaves a height of 329.
    EXPECT_EQ (page.getBoundsInParent(), juce::Rectangle<int> (0, 11, 596, 329));

    EditorScale (1.0f).apply (page);
    EXPECT_TRUE (page.getTransform().isIdentity());
}

//==============================================================================
struct DragRow
{
    const char* what;
    juce::Rectangle<int> dragged;
    // Which edges the drag moves. The edges not moved must stay where they were, apart from the
    // size change the proportions force.
    bool top, left, bottom, right;
    juce::Rectangle<int> allowed;
};

std::ostream& operator<< (std::ostream& out, const DragRow& row)
{
    return out << row.what;
}

class EditorSizeDrag : public ::testing::TestWithParam<DragRow> {};

TEST_P (EditorSizeDrag, GoesToTheAllowedSizeTheDragPointsAtKeepingTheOtherEdgesStill)
{
    const auto& row = GetParam();
    EditorSizeConstrainer constrainer;
    // A copy, because checkBounds corrects the rectangle in place.
    auto bounds = row.dragged;

    // The start window has its right edge at 1291 and its bottom at 750. The left drag to width
    // 100 is held at 452, so x becomes 1291 - 452 = 839. The corner drag to 452 x 700 lands at 642
    // x 377, the nearest point on the 1191 : 700 diagonal.
    constrainer.checkBounds (bounds, { 100, 50, 1191, 700 }, { 0, 0, 3000, 3000 }, row.top, row.left, row.bottom, row.right);

    EXPECT_EQ (bounds, row.allowed);
}

// From a window at (100, 50), 1191 x 700.
INSTANTIATE_TEST_SUITE_P (Drags, EditorSizeDrag, ::testing::Values (
    DragRow { "bottom right corner, along the proportions", { 100, 50, 700, 411 }, false, false, true, true, { 100, 50, 700, 411 } },
    DragRow { "bottom right corner, left only", { 100, 50, 452, 700 }, false, false, true, true, { 100, 50, 642, 377 } },
    DragRow { "bottom right corner, far out", { 100, 50, 4000, 4000 }, false, false, true, true, { 100, 50, 1429, 840 } },
    DragRow { "right edge", { 100, 50, 900, 700 }, false, false, false, true, { 100, 50, 900, 529 } },
    DragRow { "bottom edge", { 100, 50, 1191, 529 }, false, false, true, false, { 100, 50, 900, 529 } },
    DragRow { "top left corner keeps the bottom right", { 391, 221, 900, 529 }, true, true, false, false, { 391, 221, 900, 529 } },
    DragRow { "left edge, too narrow", { 1191, 50, 100, 700 }, false, true, false, false, { 839, 50, 452, 266 } }));

struct OfferRow
{
    int width;
    int height;
    juce::Rectangle<int> taken;
};

std::ostream& operator<< (std::ostream& out, const OfferRow& row)
{
    return out << "offered " << row.width << " x " << row.height;
}

class EditorSizeOffer : public ::testing::TestWithParam<OfferRow> {};

TEST_P (EditorSizeOffer, TakesTheLargestAllowedSizeInsideTheOfferOrTheSmallest)
{
    const auto& row = GetParam();
    // Either side can be the limit. For 1000 x 400 the height decides: width 681 gives 400.3,
    // rounded to 400, and 682 would give 401. For 800 x 800 the width decides.
    const auto taken = EditorSizeConstrainer::largestWithin (row.width, row.height);

    EXPECT_EQ (taken, row.taken);
    EXPECT_EQ (taken.getHeight(), EditorScale::heightForWidth (taken.getWidth())) << "the design's proportions";

    // An offer below 452 x 266 is skipped here, since the smallest size is taken even though it
    // doesn't fit.
    if (row.width >= 452 && row.height >= 266)
    {
        EXPECT_LE (taken.getWidth(), row.width);
        EXPECT_LE (taken.getHeight(), row.height);
        // One pixel wider would not fit, or would pass the largest size.
        const auto wider = EditorSizeConstrainer::sizeForWidth (taken.getWidth() + 1);
        EXPECT_TRUE (wider == taken || wider.getWidth() > row.width || wider.getHeight() > row.height);
    }
}

INSTANTIATE_TEST_SUITE_P (Offers, EditorSizeOffer, ::testing::Values (
    OfferRow { 300, 200, { 452, 266 } },
    OfferRow { 1000, 400, { 681, 400 } },
    OfferRow { 800, 800, { 800, 470 } },
    OfferRow { 2000, 1200, { 1429, 840 } },
    OfferRow { 1191, 700, { 1191, 700 } },
    OfferRow { 1012, 595, { 1012, 595 } },
    OfferRow { 1190, 700, { 1190, 699 } },
    OfferRow { 1191, 699, { 1190, 699 } },
    OfferRow { 452, 265, { 452, 266 } },
    OfferRow { 5000, 266, { 453, 266 } },
    OfferRow { 0, 0, { 452, 266 } }));

TEST (EditorSizeConstrainer, LimitsAreTheSmallestAndLargestAllowedSizes)
{
    EditorSizeConstrainer constrainer;

    EXPECT_EQ (constrainer.getMinimumWidth(), 452);
    EXPECT_EQ (constrainer.getMinimumHeight(), 266);
    EXPECT_EQ (constrainer.getMaximumWidth(), 1429);
    EXPECT_EQ (constrainer.getMaximumHeight(), 840);
    // sizeForWidth clamps the width before it derives the height, which is why asking for one
    // pixel more than 1429 above gives the same size back.
    EXPECT_EQ (EditorSizeConstrainer::sizeForWidth (100), juce::Rectangle<int> (452, 266));
    EXPECT_EQ (EditorSizeConstrainer::sizeForWidth (5000), juce::Rectangle<int> (1429, 840));
}
}
