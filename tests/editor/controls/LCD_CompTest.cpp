/*
 * Checks a display that shows a bank and program number, a name and a category, and that tells its
 * listeners which of three regions was pressed. The setters are called directly and the text
 * fields read back; presses go in as synthetic mouse events, and a recorder reads clickedRegion
 * when the change is delivered. The drawing tests set the scale first, then size the component to
 * 180 x 43 times that scale, and inspect the rendered picture.
 */
#include "editor/controls/LCD_Comp.h"
#include "tests/support/common/ChangeRecorder.h"
#include "tests/support/editor/PictureProbe.h"
#include "tests/support/editor/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
struct LocationRow
{
    int bank;
    int program;
    const char* text;
};

std::ostream& operator<< (std::ostream& out, const LocationRow& row)
{
    return out << "bank " << row.bank << " program " << row.program;
}

class LCD_CompLocation : public ::testing::TestWithParam<LocationRow> {};

// Banks 0 to 3 give U1 to U4 and banks 4 to 7 give F1 to F4. The program is shown one higher and
// padded to three digits, so bank 4, program 9 reads F1:010.
TEST_P (LCD_CompLocation, ShowsBankAndThreeDigitProgram)
{
    const auto& row = GetParam();
    LCD_Comp display;

    display.setProgram (row.bank, row.program, 4, "Fat Bass", "Bass");
    EXPECT_EQ (display.locationText, row.text);

    // Replaces the text left by the first call before setLocation() is tried.
    display.setProgram (0, 0, 0, "", "");
    display.setLocation (row.bank, row.program);
    EXPECT_EQ (display.locationText, row.text);
}

INSTANTIATE_TEST_SUITE_P (Banks, LCD_CompLocation, ::testing::Values (
    LocationRow { 0, 0, "U1:001" }, LocationRow { 3, 8, "U4:009" }, LocationRow { 4, 9, "F1:010" },
    LocationRow { 5, 98, "F2:099" }, LocationRow { 6, 99, "F3:100" }, LocationRow { 7, 127, "F4:128" }));

TEST (LCD_Comp, StartsEmptyAtItsSizeWithItsPictures)
{
    LCD_Comp display;

    EXPECT_EQ (display.getWidth(), 180);
    EXPECT_EQ (display.getHeight(), 43);
    EXPECT_FLOAT_EQ (display.scale, 1.0f);
    EXPECT_TRUE (display.name.isEmpty());
    EXPECT_TRUE (display.locationText.isEmpty());
    EXPECT_TRUE (display.categoryText.isEmpty());
    EXPECT_EQ (display.displayFaceImage.getWidth(), 164);
    EXPECT_EQ (display.glassImage.getWidth(), 210);
}

TEST (LCD_Comp, EachSetterChangesOnlyItsOwnTexts)
{
    LCD_Comp display;
    display.setProgram (2, 41, 7, "Sweep Pad", "Pad");

    EXPECT_EQ (display.bank, 2);
    EXPECT_EQ (display.program, 41);
    EXPECT_EQ (display.category, 7);

    display.setLocation (5, 3);
    EXPECT_EQ (display.locationText, "F2:004");
    EXPECT_EQ (display.name, "Sweep Pad");
    EXPECT_EQ (display.categoryText, "Pad");
    EXPECT_EQ (display.category, 7);

    display.setCategory (11, "Lead");
    EXPECT_EQ (display.category, 11);
    EXPECT_EQ (display.categoryText, "Lead");
    EXPECT_EQ (display.locationText, "F2:004");
    EXPECT_EQ (display.name, "Sweep Pad");
}

struct RegionRow
{
    float scale;
    float x;
    float y;
    int region;
};

std::ostream& operator<< (std::ostream& out, const RegionRow& row)
{
    return out << "scale " << row.scale << " at (" << row.x << ", " << row.y << ")";
}

class LCD_CompRegion : public ::testing::TestWithParam<RegionRow> {};

// The lower part is region 2 across the whole width; above it the left part is 1 and the rest 3.
// The rows fit limits of 62.5 across and 22.5 down, times the scale: at 1.5 these are 93.75 and
// 33.75, so x 93 is still region 1 and x 94 is region 3, while y 34 is region 2.
TEST_P (LCD_CompRegion, PressReportsTheRegionUnderIt)
{
    const auto& row = GetParam();
    LCD_Comp display;
    display.scale = row.scale;
    display.setSize ((int) (180 * row.scale), (int) (43 * row.scale));
    // No row expects 0, so a match can only come from the press.
    display.clickedRegion = 0;
    ChangeRecorder recorder (display, [&display] { return display.clickedRegion; });

    SyntheticMouse::press (display, row.x, row.y);

    EXPECT_EQ (recorder.take(), std::vector<int> ({ row.region }));
}

INSTANTIATE_TEST_SUITE_P (Regions, LCD_CompRegion, ::testing::Values (
    RegionRow { 1.0f, 5, 30, 2 }, RegionRow { 1.0f, 170, 23, 2 }, RegionRow { 1.0f, 100, 22.5f, 2 },
    RegionRow { 1.0f, 100, 22, 3 }, RegionRow { 1.0f, 62, 5, 1 }, RegionRow { 1.0f, 62.5f, 5, 3 },
    RegionRow { 1.0f, 0, 0, 1 },
    RegionRow { 1.5f, 93, 33, 1 }, RegionRow { 1.5f, 94, 33, 3 }, RegionRow { 1.5f, 10, 34, 2 },
    RegionRow { 0.5f, 31, 11, 1 }, RegionRow { 0.5f, 32, 11, 3 }, RegionRow { 0.5f, 31, 12, 2 }));

TEST (LCD_Comp, TwoPressesBeforeDeliveryGiveOneCallbackWithTheSecondRegion)
{
    LCD_Comp display;
    ChangeRecorder recorder (display, [&display] { return display.clickedRegion; });

    SyntheticMouse::press (display, 10, 5);
    // The two reports merge into one callback, and the region is read only when that is delivered,
    // so the first press's 1 is gone. The right button picks a region just as the left one does.
    SyntheticMouse::press (display, 100, 5, SyntheticMouse::right);

    EXPECT_EQ (recorder.take(), std::vector<int> ({ 3 }));
}

TEST (LCD_Comp, DrawsAtEveryScale)
{
    for (float scale : { 0.38f, 0.5f, 1.0f, 1.2f })
    {
        LCD_Comp display;
        display.scale = scale;
        display.setSize ((int) (180 * scale), (int) (43 * scale));
        display.setProgram (1, 5, 3, "Deep Strings", "Strings");

        const auto image = PictureProbe::render (display);
        ASSERT_TRUE (image.isValid());
        EXPECT_TRUE (PictureProbe::hasInk (image, image.getBounds()));
    }
}

// No white may show at the face's corners, where a rounded picture would let through whatever
// lies beneath it.
TEST (LCD_Comp, NoWhiteShowsAtTheCornersAtAnyScale)
{
    for (float scale : { 0.38f, 0.5f, 1.0f, 1.2f, 1.5f })
    {
        LCD_Comp display;
        display.scale = scale;
        // The casts cut off fractions: at 0.38 the display is 68 x 16, at 1.5 it is 270 x 64.
        display.setSize ((int) (180 * scale), (int) (43 * scale));
        display.setProgram (1, 5, 3, "Deep Strings", "Strings");
        const auto image = PictureProbe::render (display);
        const int right = display.getWidth() - 1;
        const int bottom = display.getHeight() - 1;

        for (const auto corner : { juce::Point<int> (0, 0), juce::Point<int> (right, 0),
                                   juce::Point<int> (0, bottom), juce::Point<int> (right, bottom) })
        {
            for (const auto step : { juce::Point<int> (0, 0), juce::Point<int> (1, 0), juce::Point<int> (0, 1) })
            {
                // Steps inward from whichever corner is tested: at scale 1 the right edge is x 179
                // and its neighbour 178. A step outward would leave the image, where getPixelAt()
                // gives transparent black, and the check would pass without looking at the
                // picture.
                const auto at = corner + juce::Point<int> (corner.x == 0 ? step.x : -step.x, corner.y == 0 ? step.y : -step.y);
                EXPECT_LT (image.getPixelAt (at.x, at.y).getBrightness(), 0.5f)
                    << "scale " << scale << " at " << at.x << ", " << at.y;
            }
        }
    }
}
}
