/*
 * Covers a button whose style number decides what it is: 5 is flat, 1 is a check box, and 130, 135
 * and 140 carry a real juce::TextButton inside. setStyleAndBounds() builds that inner button and
 * lays it out. A report then comes by one of two ways, from the outer button's own mouse handling
 * or from the inner button's click. The PuxButPress tests hand events straight to the button,
 * while the PuxButWindow tests send them through a window so that the framework picks the
 * receiver.
 */
#include "editor/controls/PuxBut.h"
#include "editor/look/QuorixImages.h"
#include "tests/support/common/ChangeRecorder.h"
#include "tests/support/editor/PeerMouse.h"
#include "tests/support/editor/PictureProbe.h"
#include "tests/support/editor/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
// Counts the direct children, so a second inner button left behind by a repeated layout would show
// up even though innerButton points at just one.
int countTextButtons (const juce::Component& parent)
{
    int count = 0;

    for (auto* child : parent.getChildren())
        if (dynamic_cast<juce::TextButton*> (child) != nullptr)
            ++count;

    return count;
}

//==============================================================================
struct StyleRow
{
    int style;
    float fontHeight;
    juce::uint32 textColour;
    bool hasInnerButton;
    juce::Rectangle<int> innerBounds;   // for a 100 x 20 button
    juce::uint32 innerColour;
    juce::uint32 innerOnColour;
};

std::ostream& operator<< (std::ostream& out, const StyleRow& row)
{
    return out << "style " << row.style;
}

class PuxButStyle : public ::testing::TestWithParam<StyleRow> {};

// For a 100 x 20 button, styles 130 and 135 let the inner button stand out 3 pixels above and
// below (y -3, height 26). Style 140 starts at y -5 and is 23 high, so it ends at 18, short of the
// bottom edge.
TEST_P (PuxButStyle, SetsFontColoursAndInnerButton)
{
    const auto& row = GetParam();
    PuxBut button ("OK", 7, row.style);
    button.setStyleAndBounds (30, 40, 100, 20, true);

    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (30, 40, 100, 20));
    EXPECT_FLOAT_EQ (button.fontHeight, row.fontHeight);
    EXPECT_EQ (button.textColour, row.textColour);
    ASSERT_EQ (button.innerButton != nullptr, row.hasInnerButton);
    EXPECT_EQ (countTextButtons (button), row.hasInnerButton ? 1 : 0);

    // Rows without an inner button leave the last three fields empty, and innerButton is null for
    // them.
    if (! row.hasInnerButton)
        return;

    auto& inner = *button.innerButton;
    EXPECT_EQ (inner.getBounds(), row.innerBounds);
    EXPECT_EQ (inner.findColour (juce::TextButton::buttonColourId).getARGB(), row.innerColour);
    EXPECT_EQ (inner.findColour (juce::TextButton::buttonOnColourId).getARGB(), row.innerOnColour);
    EXPECT_TRUE (inner.isVisible());
    EXPECT_TRUE (inner.isConnectedOnLeft());
    EXPECT_TRUE (inner.isConnectedOnRight());
    EXPECT_TRUE (inner.getButtonText().isEmpty());
    EXPECT_FALSE (inner.getToggleState());
}

INSTANTIATE_TEST_SUITE_P (AllStyles, PuxButStyle, ::testing::Values (
    StyleRow { 1, 13.0f, 0xffffffff, false, {}, 0, 0 },
    StyleRow { 5, 13.0f, 0xffffffff, false, {}, 0, 0 },
    StyleRow { 130, 12.0f, 0xff000000, true, { 0, -3, 100, 26 }, 0xffababab, 0xff8b4916 },
    StyleRow { 135, 12.0f, 0xff000000, true, { 0, -3, 100, 26 }, 0xffababab, 0xff8b4916 },
    StyleRow { 140, 13.0f, 0xffffffff, true, { 0, -5, 100, 23 }, 0xff5a6163, 0xff000000 }));

TEST (PuxBut, FlatAndCheckBoxStylesKeepTheirFaceColours)
{
    PuxBut flat ("SEQUENCER", 98, 5);
    flat.setStyleAndBounds (0, 0, 96, 24, true);
    EXPECT_EQ (flat.fillColour, 0xff202d31u);
    EXPECT_EQ (flat.pressedFillColour, 0xff040405u);
    EXPECT_EQ (flat.pressedTextColour, 0xffffffffu);

    PuxBut check ("Thru", 3, 1);
    check.setStyleAndBounds (0, 0, 96, 24, true);
    EXPECT_EQ (check.pressedTextColour, 0xfff0f0f0u);
    EXPECT_TRUE (check.uncheckedImage.isValid());
    EXPECT_TRUE (check.checkedImage.isValid());
}

TEST (PuxBut, ConstructionKeepsTextIdentifierAndStyle)
{
    PuxBut button ("BANK", 99, 130);

    EXPECT_EQ (button.text, "BANK");
    EXPECT_EQ (button.buttonId, 99);
    EXPECT_EQ (button.style, 130);
    EXPECT_FALSE (button.pressed);
    EXPECT_FALSE (button.ticked);
    EXPECT_EQ (button.innerButton, nullptr);
}

TEST (PuxBut, RepeatedLayoutKeepsExactlyOneInnerButton)
{
    PuxBut button ("EDIT", 73, 130);
    button.setStyleAndBounds (0, 0, 80, 20, true);
    auto* first = button.innerButton.get();

    button.setStyleAndBounds (10, 5, 120, 30, true);
    // With false as the last argument the button keeps its own bounds of 120 x 30, yet the inner
    // button is laid out for the size passed in: 150 wide and 24 + 6 = 30 high.
    button.setStyleAndBounds (10, 5, 150, 24, false);

    EXPECT_EQ (countTextButtons (button), 1);
    EXPECT_EQ (button.innerButton.get(), first);
    EXPECT_EQ (button.innerButton->getBounds(), juce::Rectangle<int> (0, -3, 150, 30));
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (10, 5, 120, 30));
}

//==============================================================================
class PuxButPress : public ::testing::Test
{
protected:
    // Makes a fresh button. The old recorder goes first because it was built on the old button,
    // and the new one comes last so that nothing from the setup is recorded.
    void make (int style)
    {
        recorder.reset();
        button = std::make_unique<PuxBut> ("OK", 999, style);
        button->setStyleAndBounds (0, 0, 100, 20, true);
        // A new component starts invisible, and getComponentAt() finds nothing in an invisible
        // one.
        button->setVisible (true);
        recorder = std::make_unique<ChangeRecorder> (*button);
    }

    void TearDown() override
    {
        recorder.reset();
        button.reset();
    }

    std::unique_ptr<PuxBut> button;
    std::unique_ptr<ChangeRecorder> recorder;
};

TEST_F (PuxButPress, FlatButtonReportsAtThePress)
{
    make (5);

    SyntheticMouse::press (*button, 50, 10);
    EXPECT_TRUE (button->pressed);
    EXPECT_EQ (recorder->take().size(), 1u);

    SyntheticMouse::release (*button, 50, 10);
    EXPECT_FALSE (button->pressed);
    EXPECT_TRUE (recorder->take().empty());
    EXPECT_FALSE (button->ticked);
}

TEST_F (PuxButPress, ToolBarAndTabButtonsIgnorePressesOnThemselves)
{
    for (int style : { 130, 135 })
    {
        make (style);
        // The point lies under the inner button, so a real click would go there. Here the event is
        // handed to the outer button, which must stay quiet and leave reporting to the inner one.
        SyntheticMouse::press (*button, 50, 10);
        EXPECT_FALSE (button->pressed) << style;
        SyntheticMouse::release (*button, 50, 10);
        EXPECT_TRUE (recorder->take().empty()) << style;
    }
}

TEST_F (PuxButPress, InnerButtonCoversToolBarButtonButLeavesDialogBottomRows)
{
    make (130);
    EXPECT_EQ (button->getComponentAt (50, 0), button->innerButton.get());
    EXPECT_EQ (button->getComponentAt (50, 19), button->innerButton.get());

    make (140);
    // The inner button covers y -5 up to but not including 18, so row 17 is its last.
    EXPECT_EQ (button->getComponentAt (50, 17), button->innerButton.get());
    EXPECT_EQ (button->getComponentAt (50, 18), button.get());
    EXPECT_EQ (button->getComponentAt (50, 19), button.get());

    // Those rows belong to the dialog button itself, which reports them at the press.
    SyntheticMouse::press (*button, 50, 19);
    EXPECT_TRUE (button->pressed);
    EXPECT_EQ (recorder->take().size(), 1u);
}

TEST_F (PuxButPress, InnerButtonClickReports)
{
    make (140);
    // triggerClick() only posts the click, so it is handled once take() lets the waiting messages
    // run.
    button->innerButton->triggerClick();
    EXPECT_EQ (recorder->take().size(), 1u);

    // Someone else's button is not its own.
    juce::TextButton stranger;
    button->buttonClicked (&stranger);
    EXPECT_TRUE (recorder->take().empty());
}

// The report leaves at the press, while the tick changes only at the release, so a listener served
// in between still reads the old state.
TEST_F (PuxButPress, CheckBoxTogglesAtTheReleaseOfAPressOnThePicture)
{
    make (1);

    SyntheticMouse::press (*button, 25, 10);
    EXPECT_TRUE (button->pressed);
    EXPECT_FALSE (button->ticked);
    EXPECT_EQ (recorder->take().size(), 1u);

    SyntheticMouse::release (*button, 25, 10);
    EXPECT_FALSE (button->pressed);
    EXPECT_TRUE (button->ticked);

    SyntheticMouse::press (*button, 2, 10);
    SyntheticMouse::release (*button, 2, 10);
    EXPECT_FALSE (button->ticked);
}

// The active area ends after x 25. A press at 26 arms nothing, so its release does not toggle.
TEST_F (PuxButPress, CheckBoxIgnoresPressesRightOfThePicture)
{
    make (1);

    SyntheticMouse::press (*button, 26, 10);
    EXPECT_FALSE (button->pressed);
    SyntheticMouse::release (*button, 26, 10);

    EXPECT_FALSE (button->ticked);
    EXPECT_TRUE (recorder->take().empty());
}

TEST_F (PuxButPress, CheckBoxShowsThePictureOfItsState)
{
    make (1);
    const auto unticked = QuorixImages::get ("check_small_off.png");
    const auto ticked = QuorixImages::get ("check_small_on.png");

    EXPECT_TRUE (PictureProbe::showsPicture (PictureProbe::render (*button), { 2, 5 }, unticked, { 0, 0, 15, 11 }));

    button->ticked = true;
    EXPECT_TRUE (PictureProbe::showsPicture (PictureProbe::render (*button), { 2, 5 }, ticked, { 0, 0, 15, 11 }));
}

TEST_F (PuxButPress, FlatFaceChangesWhilePressed)
{
    make (5);
    const auto released = PictureProbe::render (*button).getPixelAt (4, 4);

    button->pressed = true;
    const auto pressed = PictureProbe::render (*button).getPixelAt (4, 4);

    EXPECT_EQ (released.getARGB(), button->fillColour);
    EXPECT_EQ (pressed.getARGB(), button->pressedFillColour);
}

//==============================================================================
// Through the framework's own dispatch, which decides what the inner button counts as a click.

class PuxButWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setSize (200, 60);
        button.setStyleAndBounds (20, 20, 100, 20, true);
        window.addAndMakeVisible (button);
        mouse = std::make_unique<PeerMouse> (window);

        if (! mouse->isAvailable())
            GTEST_SKIP() << "no display";
    }

    void TearDown() override
    {
        mouse.reset();
    }

    // Members are destroyed in reverse order, so the button is gone before the window that holds
    // it, and the recorder before the button it listens to.
    juce::Component window;
    PuxBut button { "BANK", 99, 130 };
    ChangeRecorder recorder { button };
    std::unique_ptr<PeerMouse> mouse;
};

TEST_F (PuxButWindow, ClickOnToolBarButtonReportsOnce)
{
    // Window (70, 30) is (50, 10) inside the button, which sits at (20, 20). The inner TextButton
    // counts a click at the release, so the press alone reports nothing.
    mouse->press (70, 30);
    EXPECT_TRUE (recorder.take().empty());

    mouse->release (70, 30);
    EXPECT_EQ (recorder.take().size(), 1u);
    EXPECT_EQ (button.buttonId, 99);
}

TEST_F (PuxButWindow, PressThatLeavesTheButtonBeforeReleaseReportsNothing)
{
    mouse->press (70, 30);
    // y 55 is past the button's bottom edge at 40, so the release is no longer over it and the
    // inner button gives no click.
    mouse->drag (70, 55);
    mouse->release (70, 55);

    EXPECT_TRUE (recorder.take().empty());
}
}
