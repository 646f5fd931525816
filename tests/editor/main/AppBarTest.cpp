/*
 * Checks the bar at the top of the editor: the fixed places and ids of its buttons and channel
 * label, the drawing of the status text, and its silence on presses outside the controls. Layout
 * is read from the components, while the status text is judged from pixels of a rendered picture.
 * The press test uses synthetic mouse events and then runs the message loop, since change messages
 * may arrive late.
 */
#include "editor/look/QuorixLookAndFeel.h"
#include "editor/main/AppBar.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/editor/PictureProbe.h"
#include "tests/support/editor/SyntheticMouse.h"

#include <gtest/gtest.h>


namespace
{
struct ButtonRow
{
    const char* caption;
    int buttonId;
    int x;
};

// In the order of AppBar::buttons, which the test indexes in step with this table. The ids are
// also the keys for buttonFor.
const ButtonRow expectedButtons[] = {
    { "BANK", 99, 36 }, { "FILE", 75, 90 }, { "EDIT", 73, 141 }, { "MIDI", 77, 192 },
    { "Host", 729, 246 }, { "Send", 701, 300 }, { "Recv", 71, 351 }, { "WRITE", 969, 405 },
};

// True when each pixel of the area has exactly the bar's background colour, and also for an empty
// area. The area must lie inside the image, because a pixel outside it reads as transparent and
// fails the comparison.
bool onlyBarGrey (const juce::Image& image, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getARGB() != 0xff404040)
                return false;

    return true;
}

// The limit of 0.9 leaves room for softened glyph edges yet is far above the bar's grey, whose
// brightness is 0x40 / 0xff, about 0.25. One bright pixel is enough.
bool hasWhite (const juce::Image& image, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.9f)
                return true;

    return false;
}

class AppBarWidth : public ::testing::TestWithParam<int> {};

TEST_P (AppBarWidth, ButtonsKeepTheirPixelPlacesAtAnyWidth)
{
    AppBar bar;
    bar.setBounds (0, 0, GetParam(), AppBar::barHeight);

    // Must hold before the loop, which indexes the buttons from 0 to 7.
    ASSERT_EQ (bar.buttons.size(), 8);

    for (int i = 0; i < 8; ++i)
    {
        const auto& row = expectedButtons[i];
        const auto* button = bar.buttons[i];
        SCOPED_TRACE (row.caption);

        EXPECT_EQ (button->text, row.caption);
        EXPECT_EQ (button->buttonId, row.buttonId);
        EXPECT_EQ (button->style, PuxBut::toolBarStyle);
        // Position and size stay in fixed pixels at each tested width, even at 452, where the last
        // button, ending at 405 + 50 = 455, reaches past the bar's edge.
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (row.x, 2, 50, 18));
        EXPECT_TRUE (button->isVisible());
        EXPECT_EQ (bar.buttonFor (row.buttonId), button);
    }

    EXPECT_EQ (bar.channelLabel->getBounds(), juce::Rectangle<int> (524, 3, 57, 15));
    EXPECT_EQ (bar.getHeight(), 23);
}

INSTANTIATE_TEST_SUITE_P (Widths, AppBarWidth, ::testing::Values (452, 1012, 1191, 1429));

TEST (AppBar, StartsAt1024By23WithAFramedBlackChannelLabelAndNoStatus)
{
    AppBar bar;

    EXPECT_EQ (bar.getWidth(), 1024);
    EXPECT_EQ (bar.getHeight(), 23);
    EXPECT_TRUE (bar.statusText.isEmpty());
    // An id without a button gives null, so callers can test the result.
    EXPECT_EQ (bar.buttonFor (12345), nullptr);

    const auto& label = *bar.channelLabel;
    EXPECT_TRUE (label.isVisible());
    EXPECT_TRUE (label.text.isEmpty());
    EXPECT_EQ (label.fontName, "Arial");
    EXPECT_FLOAT_EQ (label.fontHeight, 12.0f);
    EXPECT_EQ (label.frameMode, PuxLabel::filledAndFramed);
    EXPECT_EQ (label.fillColour, 0xff000000u);
    EXPECT_EQ (label.frameColour, 0xff9f9f9fu);
}

TEST (AppBar, StatusTextDrawsWhiteInItsFixedAreaAndNothingWhenEmpty)
{
    QuorixLookAndFeel lookAndFeel;
    lookAndFeel.makeDefault();

    AppBar bar;
    bar.setBounds (0, 0, 1191, AppBar::barHeight);
    const juce::Rectangle<int> statusStrip (585, 0, 300, 23);
    // Starts where the status strip ends, 585 + 300 = 885, and runs to the bar's right edge, 885 +
    // 306 = 1191. Text that spilled over would show up here.
    const juce::Rectangle<int> beyondStatus (885, 0, 306, 23);

    // Rendered before a message is set, to show that the strip is plain grey and that the white
    // found later comes from the text.
    EXPECT_TRUE (onlyBarGrey (PictureProbe::render (bar), statusStrip));

    bar.setMessage ("DSI:  MOPHO X4 ON-LINE");
    EXPECT_EQ (bar.statusText, "DSI:  MOPHO X4 ON-LINE");
    auto image = PictureProbe::render (bar);
    EXPECT_TRUE (hasWhite (image, statusStrip));
    EXPECT_TRUE (onlyBarGrey (image, beyondStatus));

    // Too long for 300 pixels: cut off at the area's edge, never spilling over it.
    bar.setMessage (juce::String::repeatedString ("OFF-LINE ", 20));
    image = PictureProbe::render (bar);
    EXPECT_TRUE (hasWhite (image, statusStrip));
    EXPECT_TRUE (onlyBarGrey (image, beyondStatus));

    // An empty message must also remove the long text drawn before it.
    bar.setMessage ({});
    EXPECT_TRUE (onlyBarGrey (PictureProbe::render (bar), statusStrip));
}

TEST (AppBar, ANarrowBarLeavesTheStatusBeyondItsRightEdge)
{
    AppBar bar;
    bar.setBounds (0, 0, 452, AppBar::barHeight);
    bar.setMessage ("OFF-LINE");

    // The status area doesn't move left on a narrow bar; it begins at or beyond the right edge, so
    // the text has no room to be drawn over the buttons.
    EXPECT_GE (AppBar::statusArea().getX(), bar.getWidth());
    EXPECT_TRUE (onlyBarGrey (PictureProbe::render (bar), bar.getLocalBounds().withTrimmedLeft (460)));
}

TEST (AppBar, APressOnTheBarOutsideItsControlsReportsNothing)
{
    // Declared before the bar so that it is destroyed after it: the broadcasters keep plain
    // pointers to their listeners.
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } counter;

    AppBar bar;
    bar.setBounds (0, 0, 1191, AppBar::barHeight);
    bar.addChangeListener (&counter);
    bar.channelLabel->addChangeListener (&counter);

    for (auto* button : bar.buttons)
        button->addChangeListener (&counter);

    // x = 700 lies right of the last button, which ends at 455, and of the channel label, which
    // ends at 524 + 57 = 581.
    SyntheticMouse::press (bar, 700, 10);
    SyntheticMouse::release (bar, 700, 10);
    // Change messages are delivered through the message loop, so a wrongly sent one would be
    // counted only after the loop has run.
    pumpMessagesFor (50);

    EXPECT_EQ (counter.count, 0);
}
}
