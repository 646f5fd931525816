// The keyboard after clicks in the real editor's window: no button, knob or page keeps it, so
// Return fires nothing and goes on to the host; only the rename field takes it.

#include "EditorWindowRig.h"
#include "editor/main/MainComp.h"
#include "tests/support/common/MessagePump.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
// Shared by the parameterised and the plain tests below. GetParam() may be called only in the
// TEST_P one, since a TEST_F test has no parameter.
class EditorKeys : public ::testing::TestWithParam<int>, protected EditorWindowRig
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP leaves SetUp before open(), but GoogleTest still runs TearDown, so the
        // clean-up has to work with the rig's pointers still null.
        if (! hasDisplay())
            GTEST_SKIP() << "no display for the editor's window";

        open();
        pumpMessagesFor (100);
    }

    void TearDown() override
    {
        closeMenus();
        close();
    }

    static void closeMenus()
    {
        // Each pass ends the topmost modal component with 0, the result of a menu dismissed
        // without a choice, which uncovers the next one. JUCE finishes the closing from the
        // message loop, hence the pumping afterwards.
        while (auto* c = juce::Component::getCurrentlyModalComponent())
            c->exitModalState (0);

        pumpMessagesFor (50);
    }

    void click (juce::Component& target)
    {
        // The mouse works in the editor's coordinates, so the target's bounds are converted first.
        // Going to float before taking the centre keeps half pixels: an area 25 wide starting at 0
        // is pressed at 12.5.
        const auto centre = editor->getLocalArea (&target, target.getLocalBounds()).toFloat().getCentre();
        mouse->press (centre.x, centre.y);
        mouse->release (centre.x, centre.y);
    }

    /** Whether a component of the editor holds the keyboard. */
    bool editorHoldsKeys() const
    {
        // JUCE has one focused component for the whole process. isParentOf covers children at any
        // depth but not the editor itself, so that is compared separately.
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused != nullptr && (focused == editor.get() || editor->isParentOf (focused));
    }

    /** Return, as the window's peer gets it from the system; whether anything used it. */
    bool pressReturn()
    {
        return editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    }
};

TEST_P (EditorKeys, AfterAClickOnABarButtonReturnReachesNoButton)
{
    auto& main = *editor->mainComp;
    auto* button = main.pages.appBar->buttonFor (GetParam());
    ASSERT_NE (button, nullptr);

    click (*button);
    pumpMessagesFor (200);
    closeMenus();

    // Taken after the click, which may itself have opened a page or dialog, so only changes made
    // by Return count.
    const bool bankShown = main.pages.bankPageShown;
    const bool writeShown = main.dialogs.writeShown;
    const bool setupShown = main.dialogs.setupShown;
    const bool hostDialog = main.dialogs.hostProgramDialog != nullptr;

    EXPECT_FALSE (editorHoldsKeys());
    EXPECT_FALSE (pressReturn()) << "Return was taken by the editor";
    pumpMessagesFor (200);

    // A menu is modal while open. The host program dialog is let through, as the click on its
    // button may have opened it.
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent() == nullptr
                   || juce::Component::getCurrentlyModalComponent() == main.dialogs.hostProgramDialog.get(), true)
        << "Return opened a menu again";
    EXPECT_EQ (main.pages.bankPageShown, bankShown);
    EXPECT_EQ (main.dialogs.writeShown, writeShown);
    EXPECT_EQ (main.dialogs.setupShown, setupShown);
    EXPECT_EQ (main.dialogs.hostProgramDialog != nullptr, hostDialog);
}

INSTANTIATE_TEST_SUITE_P (BarButtons, EditorKeys, ::testing::Values (
    AppBar::recvCommand, AppBar::editCommand, AppBar::fileCommand, AppBar::midiCommand,
    AppBar::bankCommand, AppBar::sendCommand, AppBar::hostCommand, AppBar::writeCommand));

TEST_F (EditorKeys, AfterClicksOnKnobsSwitchesAndThePageTheKeysStayWithTheHost)
{
    auto& panel = *editor->mainComp->pages.synthPanel;

    // The break leaves only the inner loop, so the first showing control of each style is clicked.
    for (int style : { PuxCont::knobStyle, PuxCont::switchStyle })
    {
        for (auto* control : panel.controls)
        {
            if (control->style == style && control->isShowing())
            {
                click (*control);
                break;
            }
        }
    }

    click (panel);
    pumpMessagesFor (200);

    EXPECT_FALSE (editorHoldsKeys());
    EXPECT_FALSE (pressReturn());
}

TEST_F (EditorKeys, TheRenameFieldTakesTheKeysWhenItOpens)
{
    auto& main = *editor->mainComp;
    main.runCommand (AppBar::writeCommand);
    ASSERT_NE (main.dialogs.writePage, nullptr);
    pumpMessagesFor (100);

    main.dialogs.writePage->openRename ("New Name");
    ASSERT_NE (main.dialogs.writePage->renameBox, nullptr);

    // No messages are pumped after openRename, so the field must have the focus by the time that
    // call returns.
    EXPECT_TRUE (main.dialogs.writePage->renameBox->editor.hasKeyboardFocus (false));
    EXPECT_TRUE (pressReturn()) << "the field takes Return";
}
}
