/*
 * Checks the editor window against a real processor: the size it opens at, how resizing is held to
 * the allowed proportions, and how it answers the host's program changes. A test first sets the
 * processor's stored size or state, then calls openEditor() and compares the window, its main
 * component and what the processor stored. The processor outlives the windows, so closing one and
 * opening another shows what is remembered between them. Expected sizes follow the design of 1191
 * by 700.
 */
#include "core/model/ParDes.h"
#include "core/plugin/QuorixAudioProcessor.h"
#include "editor/main/MainComp.h"
#include "editor/window/QuorixAudioProcessorEditor.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/editor/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
// Base of the plain tests and of the two parameterised ones. The constructor opens no window, so
// that a test can prepare the processor first.
class EditorWindowTest : public ::testing::Test
{
protected:
    EditorWindowTest()
    {
        useTemporaryHome();
        processor = std::make_unique<QuorixAudioProcessor>();
    }

    ~EditorWindowTest() override
    {
        // The editor refers to its processor, so it has to be destroyed first.
        editor.reset();
        processor.reset();
    }

    QuorixAudioProcessorEditor& openEditor()
    {
        // The new editor is created before reset() deletes an old one, so tests that reopen the
        // window call editor.reset() first to avoid having two at once.
        editor.reset (dynamic_cast<QuorixAudioProcessorEditor*> (processor->createEditor()));
        return *editor;
    }

    std::unique_ptr<QuorixAudioProcessor> processor;
    std::unique_ptr<QuorixAudioProcessorEditor> editor;
};

TEST_F (EditorWindowTest, OpensAtTheProcessorsSizeWithTheMainComponentAndTheCorner)
{
    processor->editorWidth = 1191;
    processor->editorHeight = 700;
    auto& window = openEditor();

    EXPECT_EQ (window.getWidth(), 1191);
    EXPECT_EQ (window.getHeight(), 700);
    ASSERT_NE (window.mainComp, nullptr);
    EXPECT_EQ (window.mainComp->getBounds(), juce::Rectangle<int> (0, 0, 1191, 700));
    // The corner is 16 pixels square and sits against the bottom right: 1191 - 16 = 1175 and 700 -
    // 16 = 684.
    EXPECT_EQ (window.resizeCorner->getBounds(), juce::Rectangle<int> (1175, 684, 16, 16));
    EXPECT_TRUE (window.mainComp->isVisible());
    EXPECT_TRUE (window.resizeCorner->isVisible());
    EXPECT_EQ (window.tooltipWindow.getName(), "tooltip");
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &window.lookAndFeel);
    EXPECT_FLOAT_EQ (processor->state.editorPrefs.scale, 1.0f);
}

TEST_F (EditorWindowTest, TheFirstWindowTakesTheSizeForTheDisplay)
{
    auto& window = openEditor();
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // No size is set on the processor here, so the expected one is computed from the display.
    // Without a display, 1191 stands in for the display's width.
    const int displayWidth = display != nullptr ? display->totalArea.getWidth() : 1191;

    EXPECT_EQ (window.getBounds().withZeroOrigin(),
               QuorixAudioProcessor::editorSizeForDisplayWidth (displayWidth).withZeroOrigin());
}

TEST_F (EditorWindowTest, ResizingWritesTheSizeToTheProcessorAndTheNextWindowOpensAtIt)
{
    processor->editorWidth = 1191;
    processor->editorHeight = 700;
    // This size already has the design's proportions, as 900 * 700 / 1191 is 528.97, rounded to
    // 529, so it must come through unchanged.
    openEditor().setSize (900, 529);

    EXPECT_EQ (processor->editorWidth, 900);
    EXPECT_EQ (processor->editorHeight, 529);
    EXPECT_EQ (editor->mainComp->getBounds(), juce::Rectangle<int> (0, 0, 900, 529));
    EXPECT_EQ (editor->resizeCorner->getBounds(), juce::Rectangle<int> (884, 513, 16, 16));

    editor.reset();
    auto& again = openEditor();
    EXPECT_EQ (again.getWidth(), 900);
    EXPECT_EQ (again.getHeight(), 529);
    EXPECT_EQ (again.mainComp->getBounds(), juce::Rectangle<int> (0, 0, 900, 529));
}

// A size asked for and the size the window must take instead. For 900 by 400 the height decides:
// 681 is the widest width whose rounded height is still 400 (400.25), while 682 would give 401.
// Sizes below the minimum, such as 300 by 1000, become 452 by 266.
struct SizeRow
{
    int width;
    int height;
    int allowedWidth;
    int allowedHeight;
};

std::ostream& operator<< (std::ostream& out, const SizeRow& row)
{
    return out << row.width << " x " << row.height;
}

// EditorWindowTest is already a ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EditorSizes : public EditorWindowTest,
                    public ::testing::WithParamInterface<SizeRow> {};

TEST_P (EditorSizes, ASizeOfOtherProportionsBecomesTheLargestAllowedOneInsideIt)
{
    const auto& row = GetParam();
    processor->editorWidth = 1191;
    processor->editorHeight = 700;
    auto& window = openEditor();

    window.setSize (row.width, row.height);

    EXPECT_EQ (window.getWidth(), row.allowedWidth);
    EXPECT_EQ (window.getHeight(), row.allowedHeight);
    EXPECT_EQ (window.mainComp->getBounds(), juce::Rectangle<int> (0, 0, row.allowedWidth, row.allowedHeight));
    EXPECT_EQ (processor->editorWidth, row.allowedWidth);
    EXPECT_EQ (processor->editorHeight, row.allowedHeight);
    EXPECT_FLOAT_EQ (processor->state.editorPrefs.scale, (float) row.allowedWidth / 1191.0f);

    // A size remembered from elsewhere is put right as the next window opens.
    editor.reset();
    // Written straight to the processor, past setSize, so the correction has to happen while the
    // editor is being opened.
    processor->editorWidth = row.width;
    processor->editorHeight = row.height;
    EXPECT_EQ (openEditor().getBounds().withZeroOrigin(), juce::Rectangle<int> (row.allowedWidth, row.allowedHeight));
}

INSTANTIATE_TEST_SUITE_P (Sizes, EditorSizes, ::testing::Values (
    SizeRow { 1191, 700, 1191, 700 },
    SizeRow { 1012, 595, 1012, 595 },
    SizeRow { 452, 150, 452, 266 },
    SizeRow { 700, 420, 700, 411 },
    SizeRow { 1429, 1046, 1429, 840 },
    SizeRow { 900, 400, 681, 400 },
    SizeRow { 300, 1000, 452, 266 },
    SizeRow { 2000, 300, 511, 300 }));

TEST_F (EditorWindowTest, OnlyTheFirstWindowOfAnInstanceShowsTheAboutPage)
{
    EXPECT_NE (openEditor().mainComp->dialogs.aboutPage, nullptr);
    editor.reset();

    for (int i = 0; i < 3; ++i)
    {
        // The first window was opened above the loop, so i = 0 is the second opening.
        EXPECT_EQ (openEditor().mainComp->dialogs.aboutPage, nullptr) << "opening " << i + 2;
        editor.reset();
    }
}

TEST_F (EditorWindowTest, ClosingTheWindowLeavesNoListenerBehind)
{
    openEditor();
    editor.reset();

    const juce::ScopedLock sl (processor->state.lock);
    EXPECT_TRUE (processor->state.listeners.isEmpty());
}

TEST_F (EditorWindowTest, TheHostsTextsForThePanelsParametersAreThePanelsTexts)
{
    auto& panel = *openEditor().mainComp->pages.synthPanel;

    // Relies on the panel's first 115 controls standing in the order of the processor's
    // parameters, since one index picks both.
    for (int i = 0; i < 115; ++i)
    {
        const auto& control = *panel.controls[i];
        const int maximum = processor->state.tables.maximum[i];

        for (int byte : { 0, 1, maximum / 2, maximum })
        {
            // The host's value is the byte as a fraction of the maximum: with a maximum of 127,
            // byte 63 becomes about 0.496. A maximum of 0 would divide by zero, so it gives 0.
            const float hostValue = maximum > 0 ? (float) byte / (float) maximum : 0.0f;
            EXPECT_EQ (processor->parameterText (i, hostValue), ParDes::valueText (control.displayCode, byte))
                << "parameter " << i << " byte " << byte;
        }
    }
}

TEST_F (EditorWindowTest, TheHostsProgramChangesShowInTheOpenHostDialogAndOkStoresThere)
{
    auto& main = *openEditor().mainComp;
    main.runCommand (729);
    ASSERT_NE (main.dialogs.hostProgramDialog, nullptr);

    processor->state.bankSet.workingBank->setProgramName (5, "Chosen By Host");
    // Kept to show two things later: that the host's choice did not replace the edit buffer, and
    // that OK stored this very sound in program 5.
    const auto editBefore = processor->state.bankSet.workingBank->getEditBuffer();
    processor->setCurrentProgram (5);

    // The dialog learns of the change through the message loop, so the checks wait until it shows
    // program 5.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return main.dialogs.hostProgramDialog->hostProgram == 5; }));
    EXPECT_EQ (main.dialogs.hostProgramDialog->label.getText(), "5: Chosen By Host  ");
    EXPECT_EQ (processor->state.bankSet.workingBank->getEditBuffer(), editBefore) << "not loaded while the dialog is open";
    EXPECT_TRUE (processor->state.relays.pendingHostNotices.isEmpty());

    // The synchronous message runs the button's listeners before it returns, so the stored program
    // and the closed dialog can be checked at once.
    main.dialogs.hostProgramDialog->okButton.sendSynchronousChangeMessage();
    EXPECT_EQ (processor->state.bankSet.workingBank->getProgramData (5), editBefore);
    EXPECT_EQ (main.dialogs.hostProgramDialog, nullptr);

    // With the dialog closed the host's choice is loaded, and no dialog shows it.
    processor->setCurrentProgram (7);
    EXPECT_EQ (processor->state.bankSet.workingBank->getEditBuffer(), processor->state.bankSet.workingBank->getProgramData (7));
}

TEST_F (EditorWindowTest, ANoticeWithTheDialogClosedChangesNothing)
{
    auto& window = openEditor();
    // The notices are queued by hand and handled by a direct call, so nothing depends on the
    // message loop. They must be used up even though no dialog can show them.
    processor->state.relays.pendingHostNotices.add (180);
    processor->state.relays.pendingHostNotices.add (3);

    window.showHostProgramChanges();

    EXPECT_TRUE (processor->state.relays.pendingHostNotices.isEmpty());
    EXPECT_EQ (window.mainComp->dialogs.hostProgramDialog, nullptr);
}

// A drag of the corner and the window size it must lead to. A drag of 0, 300 aims at 1191 by 1000;
// the nearest point with the design's proportions is about 1.11 times the design, 1322 by 777.
struct DragRow
{
    int dx;
    int dy;
    int width;
    int height;
};

std::ostream& operator<< (std::ostream& out, const DragRow& row)
{
    return out << "drag " << row.dx << ", " << row.dy;
}

class EditorCornerDrag : public EditorWindowTest,
                         public ::testing::WithParamInterface<DragRow> {};

TEST_P (EditorCornerDrag, TheCornerKeepsTheWindowsProportionsWithinItsLimits)
{
    const auto& row = GetParam();
    processor->editorWidth = 1191;
    processor->editorHeight = 700;
    auto& corner = *openEditor().resizeCorner;

    // Pressed in the middle of the 16 pixel corner. The same 8 is added to the later positions, so
    // the mouse moves by exactly dx and dy.
    SyntheticMouse::press (corner, 8.0f, 8.0f);
    SyntheticMouse::drag (corner, 8.0f + (float) row.dx, 8.0f + (float) row.dy);
    SyntheticMouse::release (corner, 8.0f + (float) row.dx, 8.0f + (float) row.dy);

    EXPECT_EQ (editor->getWidth(), row.width);
    EXPECT_EQ (editor->getHeight(), row.height);
    EXPECT_EQ (processor->editorWidth, row.width);
    EXPECT_EQ (processor->editorHeight, row.height);
    // Whole pixels can miss the exact proportion by up to half a pixel: a width of 642 asks for
    // 377.33 and gets 377.
    EXPECT_NEAR ((double) editor->getHeight(), editor->getWidth() * 700.0 / 1191.0, 0.5);
}

// The window goes to the allowed size nearest to where the corner was dragged, so a drag along
// either axis alone resizes it too.
INSTANTIATE_TEST_SUITE_P (Drags, EditorCornerDrag, ::testing::Values (
    DragRow { -2000, -2000, 452, 266 },
    DragRow { 2000, 2000, 1429, 840 },
    DragRow { -491, -289, 700, 411 },
    DragRow { -739, 0, 642, 377 },
    DragRow { 238, -550, 1128, 663 },
    DragRow { -100, 50, 1139, 669 },
    DragRow { 0, 300, 1322, 777 }));
}
