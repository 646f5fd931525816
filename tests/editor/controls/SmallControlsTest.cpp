/*
 * Checks three small JUCE controls, a tick box, a text label and a switch with a lamp, through
 * their fields, their pixels and the changes they report. A test builds its control on the stack,
 * presses it with synthetic mouse events in the control's own coordinates and, where drawing
 * matters, renders it and compares the result with a region of the control's picture. A
 * ChangeRecorder bound to the control gathers the reports. Its take() hands over what has come in
 * and starts afresh, so successive checks in one test do not see each other's entries.
 */
#include "editor/controls/Check_But.h"
#include "editor/controls/PuxLabel.h"
#include "editor/controls/SwitchLED.h"
#include "editor/look/QuorixImages.h"
#include "tests/support/common/ChangeRecorder.h"
#include "tests/support/editor/PictureProbe.h"
#include "tests/support/editor/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
//==============================================================================
// Check_But

TEST (Check_But, StartsUntickedWithItsPictures)
{
    Check_But box;

    EXPECT_EQ (box.getWidth(), 30);
    EXPECT_EQ (box.getHeight(), 30);
    EXPECT_FALSE (box.ticked);
    EXPECT_FALSE (box.pressed);
    EXPECT_EQ (box.labelColour, 0xff000000u);
    EXPECT_FLOAT_EQ (box.fontHeight, 14.0f);
    EXPECT_TRUE (box.uncheckedImage.isValid());
    EXPECT_TRUE (box.checkedImage.isValid());
    EXPECT_TRUE (box.pressedImage.isValid());
}

TEST (Check_But, SetLabelPlacesTheBoxAndWhitensTheLabel)
{
    Check_But box;
    box.setLabel ("MIDI Thru", 60, 200, 13.0f);

    // Top 60 and width 200 come from the call. The left edge 20 and the height 15 are set by the
    // control itself and replace the 30 by 30 of the constructor.
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (20, 60, 200, 15));
    EXPECT_EQ (box.label, "MIDI Thru");
    EXPECT_EQ (box.labelColour, 0xffffffffu);
    EXPECT_FLOAT_EQ (box.fontHeight, 13.0f);
}

TEST (Check_But, PressTogglesAtOnceAndShowsThePressedPictureUntilRelease)
{
    Check_But box;
    box.setLabel ("Clock", 0, 100, 13.0f);
    // The lambda is read for a report, so an entry of 1 means the box was ticked by then.
    ChangeRecorder recorder (box, [&box] { return box.ticked ? 1 : 0; });

    SyntheticMouse::press (box, 10, 7);
    EXPECT_TRUE (box.ticked);
    EXPECT_TRUE (box.pressed);
    // The picture's area of 20 by 11 pixels from its own corner must appear at (2, 2) in the box.
    EXPECT_TRUE (PictureProbe::showsPicture (PictureProbe::render (box), { 2, 2 }, box.pressedImage, { 0, 0, 20, 11 }));
    // Taken before the release, so this report comes from the press itself.
    EXPECT_EQ (recorder.take(), std::vector<int> ({ 1 }));

    SyntheticMouse::release (box, 10, 7);
    EXPECT_FALSE (box.pressed);
    EXPECT_TRUE (PictureProbe::showsPicture (PictureProbe::render (box), { 2, 2 }, box.checkedImage, { 0, 0, 20, 11 }));

    SyntheticMouse::press (box, 10, 7);
    SyntheticMouse::release (box, 10, 7);
    EXPECT_FALSE (box.ticked);
    EXPECT_TRUE (PictureProbe::showsPicture (PictureProbe::render (box), { 2, 2 }, box.uncheckedImage, { 0, 0, 20, 11 }));
    // Covers the first release and the whole second click, which together leave one entry, read as
    // 0.
    EXPECT_EQ (recorder.take(), std::vector<int> ({ 0 }));
}

TEST (Check_But, LabelIsDrawnByTheParentBesideTheBox)
{
    Check_But box;
    box.setLabel ("Use Loaded Data", 10, 200, 13.0f);

    // The box itself never draws its label ...
    EXPECT_FALSE (PictureProbe::hasInk (PictureProbe::render (box), { 30, 0, 170, 15 }));

    // ... the parent does, 30 pixels right of the box.
    juce::Image parentImage (juce::Image::ARGB, 400, 40, true);
    juce::Graphics g (parentImage);
    box.paintLabel (g);

    // paintLabel draws in the parent's coordinates. The box's left edge 20 plus 30 gives 50, so
    // columns 0 to 49 must stay blank.
    EXPECT_FALSE (PictureProbe::hasInk (parentImage, { 0, 0, 50, 40 }));
    EXPECT_TRUE (PictureProbe::hasInk (parentImage, { 50, 10, 300, 15 }));
}

//==============================================================================
// PuxLabel

TEST (PuxLabel, SetupGivesWhitePlainCentredText)
{
    PuxLabel label;
    EXPECT_EQ (label.frameMode, 0);
    EXPECT_TRUE (label.text.isEmpty());

    label.setup ("Latency", "Arial", 14.0f);

    EXPECT_EQ (label.text, "Latency");
    EXPECT_EQ (label.fontName, "Arial");
    EXPECT_FLOAT_EQ (label.fontHeight, 14.0f);
    EXPECT_EQ (label.textColour, 0xffffffffu);
    EXPECT_EQ (label.fontStyle, 0);
    // 36 is juce::Justification::centred: 4 for horizontally centred plus 32 for vertically
    // centred.
    EXPECT_EQ (label.justification.getFlags(), 36);

    label.setText ("Off line");
    EXPECT_EQ (label.text, "Off line");
}

// One press position on a label of 100 by 20 pixels, and whether the label must report it.
struct LabelPressRow
{
    int x;
    int y;
    bool reports;
};

// GoogleTest prints a parameter through this operator. Without it a failing row would be shown as
// raw bytes.
std::ostream& operator<< (std::ostream& out, const LabelPressRow& row)
{
    return out << "(" << row.x << ", " << row.y << ")";
}

class PuxLabelPress : public ::testing::TestWithParam<LabelPressRow> {};

TEST_P (PuxLabelPress, ReportsOnlyStrictlyInside)
{
    PuxLabel label;
    label.setup ("Scan", "Arial", 12.0f);
    label.setSize (100, 20);
    ChangeRecorder recorder (label);

    SyntheticMouse::press (label, (float) GetParam().x, (float) GetParam().y);

    EXPECT_EQ (recorder.take().size(), GetParam().reports ? 1u : 0u);
}

// On the left and top edges a coordinate of 0 is refused and 1 is the first accepted. At the far
// side 99 and 19 are the last pixels of the label and still count.
INSTANTIATE_TEST_SUITE_P (Edges, PuxLabelPress, ::testing::Values (
    LabelPressRow { 0, 10, false },
    LabelPressRow { 10, 0, false },
    LabelPressRow { 1, 1, true },
    LabelPressRow { 99, 19, true },
    LabelPressRow { 50, 10, true }));

TEST (PuxLabel, FillsAndFramesByMode)
{
    PuxLabel label;
    // The text is empty so that fill and frame are the only possible ink.
    label.setup ("", "Arial", 12.0f);
    label.setSize (40, 20);
    label.fillColour = 0xff102030;
    label.frameColour = 0xffa0b0c0;

    // Mode 0 draws neither fill nor frame, although both colours are set.
    EXPECT_FALSE (PictureProbe::hasInk (PictureProbe::render (label), label.getLocalBounds()));

    label.frameMode = 1;
    auto image = PictureProbe::render (label);
    EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), 0xff102030u);
    EXPECT_EQ (image.getPixelAt (20, 10).getARGB(), 0xff102030u);

    // Mode 2 keeps the fill and puts the frame on top: the corner pixels (0, 0) and (39, 19)
    // change colour, the middle one does not.
    label.frameMode = 2;
    image = PictureProbe::render (label);
    EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), 0xffa0b0c0u);
    EXPECT_EQ (image.getPixelAt (39, 19).getARGB(), 0xffa0b0c0u);
    EXPECT_EQ (image.getPixelAt (20, 10).getARGB(), 0xff102030u);
}

//==============================================================================
// SwitchLED

TEST (SwitchLED, StartsOffWithItsPlaceAndColour)
{
    SwitchLED led ("Show Categories", 12.0f);

    EXPECT_EQ (led.getBounds(), juce::Rectangle<int> (10, 10, 100, 15));
    EXPECT_EQ (led.textColour, 0xfffefefeu);
    EXPECT_FALSE (led.on);
    EXPECT_EQ (led.ledImage.getWidth(), 28);
}

TEST (SwitchLED, OnlyAPressOnTheLedToggles)
{
    SwitchLED led ("Show Categories", 12.0f);
    ChangeRecorder recorder (led, [&led] { return led.on ? 1 : 0; });

    // x 19 is the last column that toggles and x 20 the first that does not. A press further
    // right, on the text, must neither switch nor report.
    SyntheticMouse::press (led, 19, 7);
    EXPECT_TRUE (led.on);
    EXPECT_EQ (recorder.take(), std::vector<int> ({ 1 }));

    SyntheticMouse::press (led, 20, 7);
    SyntheticMouse::press (led, 80, 7);
    EXPECT_TRUE (led.on);
    EXPECT_TRUE (recorder.take().empty());

    // Unlike PuxLabel, this control accepts a press on its very corner.
    SyntheticMouse::press (led, 0, 0);
    EXPECT_FALSE (led.on);
}

TEST (SwitchLED, DrawsTheFrameOfItsState)
{
    SwitchLED led ("", 12.0f);
    // The unlit frame is the left 14 by 9 pixels of ledImage, drawn 5 pixels down. The empty text
    // keeps letters out of the comparison.
    EXPECT_TRUE (PictureProbe::showsPicture (PictureProbe::render (led), { 0, 5 }, led.ledImage, { 0, 0, 14, 9 }));

    // The lit frame is read from x 15; the last column of the picture ends it.
    led.on = true;
    EXPECT_TRUE (PictureProbe::showsPicture (PictureProbe::render (led), { 0, 5 }, led.ledImage, { 15, 0, 13, 9 }));
}
}
