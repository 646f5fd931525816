/*
 * Checks three overlays of the editor: an about panel, a dialog for the host's program and a
 * progress bar with a cancel button. Their layout is compared with fixed pixel positions, mostly
 * for an editor of 1191 by 700, and their reports are counted by ChangeRecorders. Clicks on
 * buttons and short timers take effect through the JUCE message loop, so such tests pump messages
 * until the report has arrived and then check the count.
 */
#include "editor/dialogs/AboutPanel.h"
#include "editor/dialogs/ProgBar.h"
#include "editor/dialogs/UpdHostCont.h"
#include "editor/look/QuorixImages.h"
#include "tests/support/common/ChangeRecorder.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/editor/PictureProbe.h"
#include "tests/support/editor/SyntheticMouse.h"
#include "tests/support/xserver/XErrorGuard.h"

#include <gtest/gtest.h>

namespace
{
// The constructor runs before each test body, so the guard is installed before a test builds its
// first component. install() is thus called once per test and must bear repetition.
class SmallDialogsTest : public ::testing::Test
{
protected:
    SmallDialogsTest() { XErrorGuard::install(); }
};

//==============================================================================
TEST_F (SmallDialogsTest, AboutPanelHoldsItsVersionBoxAndPictures)
{
    AboutPanel panel ("1.4.4", 0);

    EXPECT_EQ (panel.version, "1.4.4");
    // The box is as large as its picture, 460 by 260, and is known before the panel itself has a
    // size.
    EXPECT_EQ (juce::Rectangle<int> (panel.boxX, panel.boxY, panel.boxWidth, panel.boxHeight),
               juce::Rectangle<int> (365, 100, 460, 260));
    EXPECT_EQ (panel.boxImage.getBounds(), juce::Rectangle<int> (0, 0, 460, 260));
    EXPECT_EQ (panel.logoImage.getBounds(), juce::Rectangle<int> (0, 0, 389, 162));
    EXPECT_TRUE (panel.getBounds().isEmpty());   // its owner sizes it

    // Without an automatic-close time it stays until clicked.
    EXPECT_FALSE (panel.autoClosePending);
    EXPECT_FALSE (panel.isTimerRunning());

    // A negative time counts as none, just like 0, and starts no timer.
    AboutPanel negative ("1.4.4", -5);
    EXPECT_FALSE (negative.autoClosePending);
    EXPECT_FALSE (negative.isTimerRunning());
}

TEST_F (SmallDialogsTest, AboutPanelReportsAClickAnywhere)
{
    AboutPanel panel ("1.4.4", 0);
    panel.setBounds (0, 0, 1191, 700);
    ChangeRecorder recorder (panel);

    // One point near the top left corner, one inside the box and one near the bottom right corner.
    for (const auto& at : { juce::Point<float> (3, 3), juce::Point<float> (500, 200), juce::Point<float> (1180, 690) })
    {
        // The right button is used, so the report may not depend on the left one. take() empties
        // the recorder, which makes the count start at 0 for the next point.
        SyntheticMouse::press (panel, at.x, at.y, SyntheticMouse::right);
        EXPECT_EQ (recorder.take().size(), 1u);
    }
}

TEST_F (SmallDialogsTest, AboutPanelClosesItselfOnceAfterItsTime)
{
    AboutPanel panel ("1.4.4", 2000);
    EXPECT_TRUE (panel.autoClosePending);
    EXPECT_EQ (panel.getTimerInterval(), 2000);

    ChangeRecorder recorder (panel);
    // Called directly to spare the test a wait of two seconds.
    panel.timerCallback();

    // The flag is cleared and the timer stopped in the same callback, so no second report can
    // follow.
    EXPECT_FALSE (panel.autoClosePending);
    EXPECT_FALSE (panel.isTimerRunning());
    EXPECT_EQ (recorder.take().size(), 1u);

    // A short time really fires, once.
    AboutPanel quick ("1.4.4", 1);
    ChangeRecorder quickRecorder (quick);
    ASSERT_TRUE (pumpMessagesUntil ([&quickRecorder] { return quickRecorder.deliveries > 0; }));
    // 50 ms is many times the timer's 1 ms, so a timer left running would show up as further
    // deliveries.
    pumpMessagesFor (50);
    EXPECT_EQ (quickRecorder.deliveries, 1);
    EXPECT_FALSE (quick.autoClosePending);
}

TEST_F (SmallDialogsTest, AboutPanelDrawsTheBoxPictureAndTheVersion)
{
    AboutPanel panel ("9.9.9", 0);
    panel.setBounds (0, 0, 1191, 700);
    const auto image = PictureProbe::render (panel);

    // The picture where the version does not cover it, the version's ink where it does.
    EXPECT_TRUE (PictureProbe::showsPicture (image, { 365 + 250, 100 + 10 }, panel.boxImage, { 250, 10, 60, 40 }));
    // A position on the panel is the box's corner plus the offset inside the picture. Here the
    // version's letters must break the match.
    EXPECT_FALSE (PictureProbe::showsPicture (image, { 365 + 36, 100 + 110 }, panel.boxImage, { 36, 110, 120, 30 }));
}

//==============================================================================
TEST_F (SmallDialogsTest, HostProgramDialogCentresItsBoxAndShowsTheProgram)
{
    UpdHostCont dialog (12, "Sim 1:013       ", 1191, 700);

    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (0, 0, 1191, 700));
    // With the 500 pixels that the label is wide, (1191 - 500) / 2 is 345.5, which becomes 345 in
    // whole numbers.
    EXPECT_EQ (dialog.boxX, 345);
    EXPECT_EQ (dialog.boxY, 250);
    EXPECT_EQ (dialog.hostProgram, 12);
    // The program number, a colon and a space come before the name, whose trailing blanks are
    // kept.
    EXPECT_EQ (dialog.label.getText(), "12: Sim 1:013       ");
    EXPECT_EQ (dialog.label.getBounds(), juce::Rectangle<int> (345, 300, 500, 24));
    EXPECT_FALSE (dialog.label.isEditable());
    EXPECT_EQ (dialog.label.findColour (juce::Label::textColourId), juce::Colour (0xfffcf5f5));

    // The button is held by reference, so the checks read the dialog's own button and not a copy.
    struct Row { PuxBut& button; const char* text; juce::Rectangle<int> bounds; };
    const Row rows[] = { { dialog.okButton, "OK", { 345 + 368, 250 + 164, 60, 24 } },
                         { dialog.cancelButton, "CANCEL", { 345 + 280, 250 + 164, 60, 24 } } };

    for (const auto& row : rows)
    {
        EXPECT_EQ (row.button.text, row.text);
        // Both buttons carry the same id, so a listener cannot tell them apart by it.
        EXPECT_EQ (row.button.buttonId, 999);
        EXPECT_EQ (row.button.style, 140);
        EXPECT_EQ (row.button.getBounds(), row.bounds);
        EXPECT_TRUE (row.button.isVisible());
        EXPECT_NE (row.button.innerButton, nullptr);
    }
}

TEST_F (SmallDialogsTest, HostProgramDialogFollowsTheHostWithoutNotifying)
{
    UpdHostCont dialog (12, "Old name", 1191, 700);
    int labelChanges = 0;
    // JUCE calls onTextChange when a label's text is set with notification, so this counter shows
    // whether the update was silent.
    dialog.label.onTextChange = [&labelChanges] { ++labelChanges; };
    ChangeRecorder recorder (dialog);

    dialog.setHostProgram (77, "New Name        ");
    // Any pending change message is delivered first. Otherwise a count of 0 might only mean that
    // it had not arrived yet.
    ChangeRecorder::deliver();

    EXPECT_EQ (dialog.hostProgram, 77);
    EXPECT_EQ (dialog.label.getText(), "77: New Name        ");
    EXPECT_EQ (labelChanges, 0);
    EXPECT_EQ (recorder.deliveries, 0);
}

TEST_F (SmallDialogsTest, HostProgramDialogButtonsReportToTheirListener)
{
    UpdHostCont dialog (3, "Name", 1191, 700);
    ChangeRecorder ok (dialog.okButton);
    ChangeRecorder cancel (dialog.cancelButton);
    ChangeRecorder own (dialog);

    // triggerClick() posts the click and returns, so the report is not there until messages have
    // been pumped.
    dialog.okButton.innerButton->triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&ok] { return ok.deliveries > 0; }));
    dialog.cancelButton.innerButton->triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&cancel] { return cancel.deliveries > 0; }));

    EXPECT_EQ (ok.deliveries, 1);
    EXPECT_EQ (cancel.deliveries, 1);
    // The clicks are reported by the buttons, not passed on by the dialog, so an owner has to
    // listen to the buttons themselves.
    EXPECT_EQ (own.deliveries, 0);
}

//==============================================================================
TEST_F (SmallDialogsTest, ProgressOverlayCentresItsBarLabelAndCancel)
{
    ProgBar bar (1191, 700);

    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (0, 0, 1191, 700));
    EXPECT_EQ (bar.boxX, 395);
    EXPECT_EQ (bar.boxY, 330);
    EXPECT_EQ (bar.value, 0);
    EXPECT_EQ (bar.minValue, 0);
    EXPECT_EQ (bar.maxValue, 127);
    EXPECT_TRUE (bar.text.isEmpty());
    // 384 pixels are 128 steps of 3. The fill at the top value, 127, is 381 wide and ends 3 pixels
    // short of the back bar.
    EXPECT_EQ (bar.backBar.getBounds(), juce::Rectangle<int> (395, 330, 384, 24));
    EXPECT_EQ (bar.fillBar.getBounds(), juce::Rectangle<int> (395, 330, 0, 24));
    EXPECT_EQ (bar.backBar.getName(), "new button");
    EXPECT_TRUE (bar.fillBar.getButtonText().isEmpty());
    EXPECT_TRUE (bar.fillBar.isConnectedOnRight());
    // JUCE paints later children over earlier ones, so the fill needs the higher index to be seen
    // on the back bar.
    EXPECT_GT (bar.getIndexOfChildComponent (&bar.fillBar), bar.getIndexOfChildComponent (&bar.backBar));
    EXPECT_EQ (bar.fillBar.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff37a6c8));
    // The label shows a dash while bar.text is still empty. After showProgress both hold the same
    // text.
    EXPECT_EQ (bar.label.getText(), "-");
    EXPECT_EQ (bar.label.getBounds(), juce::Rectangle<int> (395, 370, 88, 24));
    EXPECT_EQ (bar.cancelButton.text, "CANCEL");
    EXPECT_EQ (bar.cancelButton.buttonId, 999);
    EXPECT_EQ (bar.cancelButton.getBounds(), juce::Rectangle<int> (395 + 319, 370, 60, 24));
}

TEST_F (SmallDialogsTest, ProgressGrowsThreePixelsPerProgramAndIsClamped)
{
    ProgBar bar (1191, 700);
    int labelChanges = 0;
    bar.label.onTextChange = [&labelChanges] { ++labelChanges; };

    // Program and expected width: 64 gives 64 * 3 = 192, 500 is held at 127 and gives 381, and -3
    // is held at 0. One bar runs through all rows, so it must also shrink again.
    const std::pair<int, int> rows[] = { { 0, 0 }, { 64, 192 }, { 127, 381 }, { 500, 381 }, { -3, 0 } };

    for (const auto& [program, width] : rows)
    {
        bar.showProgress (program, "U2:" + juce::String (program));
        EXPECT_EQ (bar.fillBar.getBounds(), juce::Rectangle<int> (395, 330, width, 24)) << program;
        // value keeps the clamped program: for 500 it is 381 / 3 = 127.
        EXPECT_EQ (bar.value, width / 3);
        // The text is not clamped with the value: program 500 still reads "U2:500".
        EXPECT_EQ (bar.text, "U2:" + juce::String (program));
        EXPECT_EQ (bar.label.getText(), bar.text);
    }

    // The label was rewritten for every row without a single notification.
    EXPECT_EQ (labelChanges, 0);
}

TEST_F (SmallDialogsTest, ProgressCancelReportsToItsListener)
{
    ProgBar bar (800, 600);
    ChangeRecorder cancel (bar.cancelButton);

    bar.cancelButton.innerButton->triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&cancel] { return cancel.deliveries > 0; }));
    EXPECT_EQ (cancel.deliveries, 1);
}
}
