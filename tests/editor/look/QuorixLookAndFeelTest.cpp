/*
 * Checks which typeface a font gets: Arial and the default sans name must resolve to the embedded
 * Liberation Sans, in plain and bold, and other names must not. One test installs the look as the
 * framework's default and follows it through ordinary juce::Font objects; the last checks that the
 * menu look uses the same embedded face.
 */
#include "editor/look/MenuLookAndFeel.h"
#include "editor/look/QuorixLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
struct FaceRow
{
    const char* typefaceName;
    int style;
    // The style name the returned face must report, which tells the regular file from the bold
    // one.
    const char* expectedStyle;
};

class QuorixLookAndFeelFace : public ::testing::TestWithParam<FaceRow> {};

TEST_P (QuorixLookAndFeelFace, ServesTheEmbeddedFace)
{
    const auto& row = GetParam();
    QuorixLookAndFeel lookAndFeel;

    const auto face = lookAndFeel.getTypefaceForFont (juce::Font (row.typefaceName, 13.0f, row.style));

    ASSERT_NE (face, nullptr);
    EXPECT_EQ (face->getName(), "Liberation Sans");
    EXPECT_EQ (face->getStyle(), row.expectedStyle);
}

INSTANTIATE_TEST_SUITE_P (ArialAndDefaultSans, QuorixLookAndFeelFace, ::testing::Values (
    FaceRow { "Arial", juce::Font::plain, "Regular" },
    FaceRow { "Arial", juce::Font::bold, "Bold" },
    FaceRow { "<Sans-Serif>", juce::Font::plain, "Regular" },
    FaceRow { "<Sans-Serif>", juce::Font::bold, "Bold" }));

TEST (QuorixLookAndFeel, AsTheDefaultEveryArialFontUsesTheEmbeddedFace)
{
    // Kept by reference so that the end of the test can compare identity, not just type.
    auto& before = juce::LookAndFeel::getDefaultLookAndFeel();

    // Looked up once before, so the framework has already remembered a face for these names.
    const auto earlier = juce::Font ("Arial", 20.0f, juce::Font::bold).getTypefacePtr();
    juce::ignoreUnused (earlier);

    {
        // The inner block ends the look's life before the last checks, because those are about
        // what its destruction leaves as the default.
        QuorixLookAndFeel lookAndFeel;
        lookAndFeel.makeDefault();

        const juce::Font bold ("Arial", 20.0f, juce::Font::bold);
        const juce::Font plain ("Arial", 20.0f, juce::Font::plain);

        EXPECT_EQ (bold.getTypefacePtr(), lookAndFeel.getEmbeddedTypeface (true));
        EXPECT_EQ (plain.getTypefacePtr(), lookAndFeel.getEmbeddedTypeface (false));

        // Measured by the embedded face: bold runs wider than plain.
        const juce::Font embedded = juce::Font (lookAndFeel.getEmbeddedTypeface (false)).withHeight (20.0f);
        // A font made from a typeface starts at a default height, so the comparison font is set to
        // 20 first; the widths could not match otherwise.
        EXPECT_FLOAT_EQ (plain.getStringWidthFloat ("Osc 1 Freq"), embedded.getStringWidthFloat ("Osc 1 Freq"));
        EXPECT_GT (bold.getStringWidthFloat ("Osc 1 Freq"), plain.getStringWidthFloat ("Osc 1 Freq"));
    }

    // Leaving restores the framework's own default rather than a dangling one.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &before);
    EXPECT_EQ (dynamic_cast<QuorixLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST (QuorixLookAndFeel, OtherFacesAreLeftToTheFramework)
{
    QuorixLookAndFeel lookAndFeel;
    const auto face = lookAndFeel.getTypefaceForFont (juce::Font ("DejaVu Serif", 13.0f, juce::Font::plain));

    ASSERT_NE (face, nullptr);
    // Both embedded faces are ruled out, since a serif request answered with either would mean the
    // look catches too many names.
    EXPECT_NE (face, lookAndFeel.getEmbeddedTypeface (false));
    EXPECT_NE (face, lookAndFeel.getEmbeddedTypeface (true));
}

TEST (QuorixLookAndFeel, MenusDrawInTheEmbeddedFaceWithTheirOwnColours)
{
    MenuLookAndFeel menuLookAndFeel;

    EXPECT_EQ (menuLookAndFeel.getPopupMenuFont().getTypefacePtr(), menuLookAndFeel.getEmbeddedTypeface (false));
    EXPECT_EQ (menuLookAndFeel.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff000000u);
}
}
