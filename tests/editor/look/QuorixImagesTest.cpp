/*
 * Loads embedded pictures by name through QuorixImages::get and checks their sizes, the sharing of
 * decoded images and the null image returned for names it can't serve. The size test runs once per
 * table row.
 */
#include "editor/look/QuorixImages.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
struct PictureRow
{
    const char* file;
    int width;
    int height;
};

// GoogleTest prints a parameter through this operator, so a failing case shows its file name.
std::ostream& operator<< (std::ostream& out, const PictureRow& row)
{
    return out << row.file;
}

// The pictures the control kit draws, with the sizes it draws them at.
const PictureRow controlPictures[] = {
    { "check_small_off.png", 15, 11 },
    { "check_small_on.png", 15, 11 },
    { "check_off.png", 20, 11 },
    { "check_on.png", 20, 11 },
    { "check_pressed.png", 20, 11 },
    { "led_strip.png", 28, 9 },
    { "value_box.png", 200, 18 },
    { "menu_arrow.png", 14, 18 },
    { "value_glass.png", 113, 17 },
    { "switch_strip.png", 74, 20 },
    { "knob_base.png", 48, 48 },
    { "knob_strip.png", 2939, 48 },
    { "envelope_background.png", 218, 73 },
    { "glass.png", 210, 66 },
    { "display_face.png", 164, 43 },
};

class QuorixImagesPicture : public ::testing::TestWithParam<PictureRow> {};

TEST_P (QuorixImagesPicture, LoadsWithItsSize)
{
    const auto& row = GetParam();
    const auto image = QuorixImages::get (row.file);

    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), row.width);
    EXPECT_EQ (image.getHeight(), row.height);
}

INSTANTIATE_TEST_SUITE_P (ControlKit, QuorixImagesPicture, ::testing::ValuesIn (controlPictures));

TEST (QuorixImages, FileNameAndBinaryNameShareOneDecodedImage)
{
    // An Image is a handle to shared pixel data. Equal getPixelData pointers therefore prove that
    // the calls return one decoded picture, where equal sizes or colours would also fit separate
    // copies.
    const auto byFile = QuorixImages::get ("knob_strip.png");
    const auto byBinaryName = QuorixImages::get ("knob_strip_png");
    const auto again = QuorixImages::get ("knob_strip.png");

    ASSERT_TRUE (byFile.isValid());
    EXPECT_EQ (byFile.getPixelData(), byBinaryName.getPixelData());
    EXPECT_EQ (byFile.getPixelData(), again.getPixelData());
}

TEST (QuorixImages, UnknownOrMissingNameGivesANullImage)
{
    EXPECT_TRUE (QuorixImages::get ("no_such_picture.png").isNull());
    EXPECT_TRUE (QuorixImages::get ("").isNull());
    EXPECT_TRUE (QuorixImages::get (nullptr).isNull());

    // Embedded data that is not a picture.
    EXPECT_TRUE (QuorixImages::get ("manifest.tsv").isNull());
}
}
