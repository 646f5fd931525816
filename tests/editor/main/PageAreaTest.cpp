/*
 * Checks how the editor's pages, 1191 design units wide, are fitted between the bar at the top and
 * the drawer. A window width and a drawer top go in; the tests compare the resulting pixel bounds
 * and design height, then apply the transform to a component to see that it lands in those bounds.
 */
#include "editor/main/PageArea.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
struct AreaRow
{
    int windowWidth;
    int drawerTop;
    juce::Rectangle<int> bounds;
    int designHeight;
};

std::ostream& operator<< (std::ostream& out, const AreaRow& row)
{
    return out << row.windowWidth << " wide";
}

class PageAreaSizes : public ::testing::TestWithParam<AreaRow> {};

TEST_P (PageAreaSizes, ThePagesFillTheRoomBetweenBarAndDrawerKeepingTheirProportions)
{
    const auto& row = GetParam();
    const PageArea pages (row.windowWidth, row.drawerTop);

    EXPECT_EQ (pages.bounds, row.bounds);
    EXPECT_EQ (pages.designHeightWithin(), row.designHeight);
    EXPECT_LE (pages.scale.scale, (float) row.windowWidth / 1191.0f) << "never wider than the window's scale";
    EXPECT_LE (pages.scale.toPixels (657), row.drawerTop - 23) << "the design's page area ends above the drawer";

    // A page laid out in design units lands in the area: its top left at the area's, its bottom
    // right on the area's width and (below the design size) the drawer's top.
    juce::Component page;
    page.setBounds (0, 23, 1191, pages.designHeightWithin());
    pages.apply (page);
    const auto drawn = page.getBoundsInParent();
    EXPECT_EQ (drawn.getPosition(), row.bounds.getPosition());
    EXPECT_NEAR (drawn.getRight(), row.bounds.getRight(), 1);
    EXPECT_NEAR (drawn.getBottom(), row.bounds.getBottom(), 1);
}

// The smaller ratio wins. At 452 by 258 the height gives 235 / 657 = 0.358 against 452 / 1191 =
// 0.380, so the area is 426 wide with 13 left at the side. At 1429 by 815 the width wins with 1.2,
// and 792 / 1.2 leaves 660 design units of height.
INSTANTIATE_TEST_SUITE_P (Windows, PageAreaSizes, ::testing::Values (
    AreaRow { 452, 258, { 13, 23, 426, 235 }, 657 },
    AreaRow { 700, 399, { 9, 23, 682, 376 }, 657 },
    AreaRow { 1012, 577, { 4, 23, 1004, 554 }, 657 },
    AreaRow { 1191, 680, { 0, 23, 1191, 657 }, 657 },
    AreaRow { 1429, 815, { 0, 23, 1429, 792 }, 660 }));

TEST (PageArea, AtTheDesignSizeNothingIsTransformed)
{
    juce::Component page;
    page.setBounds (0, 23, 1191, 657);
    PageArea (1191, 680).apply (page);

    EXPECT_TRUE (page.getTransform().isIdentity());
}

TEST (PageArea, ARectangleOfTheDesignLandsInTheAreaAtItsScale)
{
    const PageArea pages (452, 258);
    const float p = 235.0f / 657.0f;

    EXPECT_EQ (pages.toPixels ({ 700, 200, 456, 264 }),
               juce::Rectangle<int> (13 + (int) (700.0f * p), 23 + (int) (200.0f * p), (int) (456.0f * p), (int) (264.0f * p)));
    // The small subtraction keeps a quotient that rounding error lifts just above a whole number
    // from being rounded up by one.
    EXPECT_EQ (pages.designHeightDownTo (266), (int) std::ceil ((266.0 - 23.0) / p - 1.0e-3));
}
}
