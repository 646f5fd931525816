// The editor's native windows leave the keyboard to the host: the editor's own window, its menus'
// windows, and the loans of the rename box and of an open menu, which take the keyboard and give
// it back.

#include "EditorWindowRig.h"
#include "GuardedMenu.h"
#include "HostKeyboard.h"
#include "MainComp.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

namespace
{
// Each test gets a real editor window on the desktop, since the question is what the native window
// does with keys. Without a display the tests are skipped rather than failed.
class HostKeyboardTest : public ::testing::Test, protected EditorWindowRig
{
protected:
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "no display for the editor's window";

        open();
        // Window and focus changes arrive through the message loop, so it runs a little before a
        // test looks at them.
        pumpMessagesFor (50);
    }

    void TearDown() override
    {
        // Menus go first, while the editor they were opened from still exists, and the loop runs
        // so that their closing is finished before the window goes.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessagesFor (50);
        close();
    }

    /** The window of the pop-up menu shown now, or null. */
    static juce::Component* shownMenuWindow()
    {
        // JUCE opens a pop-up menu as a desktop window of its own, named "menu", so it is found
        // among the desktop's components and not among the editor's children.
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isShowing())
                return c;

        return nullptr;
    }
};

TEST_F (HostKeyboardTest, TheEditorsWindowCatchesNoKeysAndTakesNoFocusAtAClick)
{
    // catchesKeys is asked about a native window; without a peer, its false would prove nothing.
    ASSERT_NE (editor->getPeer(), nullptr);
    EXPECT_FALSE (HostKeyboard::catchesKeys (*editor));
}

TEST_F (HostKeyboardTest, AMenusWindowCatchesNoKeysEither)
{
    juce::PopupMenu menu;
    menu.addItem (1, "One");
    menu.addItem (2, "Two");
    GuardedMenu::show (menu, *editor->mainComp, editor->mainComp->pages.appBar->buttonFor (AppBar::fileCommand), [] (int) {});

    juce::Component* window = nullptr;
    // The menu appears after show has returned, so the loop runs until its window is found; the
    // condition stores that window for the check below.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (window = shownMenuWindow()) != nullptr; }));
    EXPECT_FALSE (HostKeyboard::catchesKeys (*window));
}

TEST_F (HostKeyboardTest, ALoanGivesTheFieldTheKeysAndTheEndOfItTakesThemBack)
{
    juce::TextEditor field;
    editor->mainComp->addAndMakeVisible (field);
    field.setBounds (100, 100, 180, 24);

    {
        // The loan lasts as long as this object: the inner block ends it, and the checks after the
        // block see the keys given back.
        const HostKeyboard::Loan loan (field);
        EXPECT_TRUE (HostKeyboard::catchesKeys (*editor)) << "the window does not listen for the keys typed";
        EXPECT_TRUE (field.hasKeyboardFocus (false));
    }

    EXPECT_FALSE (HostKeyboard::catchesKeys (*editor));
    EXPECT_FALSE (field.hasKeyboardFocus (false));
    // The field is local to the test and not owned by mainComp, so it is taken out before it goes
    // out of scope.
    editor->mainComp->removeChildComponent (&field);
}

TEST_F (HostKeyboardTest, ALoanForAFieldOffScreenTakesNothing)
{
    juce::TextEditor field;

    {
        // The field was never added to a window, so there is no window to switch to catching keys
        // and nothing to undo when the loan ends.
        const HostKeyboard::Loan loan (field);
        EXPECT_FALSE (HostKeyboard::catchesKeys (*editor));
        EXPECT_FALSE (field.hasKeyboardFocus (false));
    }

    EXPECT_FALSE (HostKeyboard::catchesKeys (*editor));
}

TEST_F (HostKeyboardTest, TheRenameBoxBorrowsTheKeysWhileItIsOpen)
{
    auto& main = *editor->mainComp;
    main.commands.runCommand (AppBar::writeCommand);
    ASSERT_NE (main.dialogs.writePage, nullptr);

    main.dialogs.writePage->openRename ("Name");
    EXPECT_TRUE (HostKeyboard::catchesKeys (*editor));

    // The synchronous message reaches the button's listeners before the call returns, so the
    // closed box can be checked at once, without running the loop.
    main.dialogs.writePage->renameBox->cancelButton.sendSynchronousChangeMessage();
    EXPECT_FALSE (main.dialogs.writePage->renameOpen);
    EXPECT_FALSE (HostKeyboard::catchesKeys (*editor));
}

TEST_F (HostKeyboardTest, AShownMenuBorrowsTheKeysUntilItCloses)
{
    juce::PopupMenu menu;
    menu.addItem (1, "One");
    GuardedMenu::show (menu, *editor->mainComp, editor->mainComp->pages.appBar->buttonFor (AppBar::editCommand), [] (int) {});

    ASSERT_TRUE (pumpMessagesUntil ([&] { return shownMenuWindow() != nullptr; }));
    EXPECT_TRUE (HostKeyboard::catchesKeys (*editor)) << "the editor's window does not take the menu's keys";

    juce::PopupMenu::dismissAllActiveMenus();
    // The menu's loan ends through the message loop after the dismissal, so this waits for it
    // instead of checking straight away.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! HostKeyboard::catchesKeys (*editor); })) << "the closed menu kept the keys";
}

// Two borrowers at once: the rename box has the keys first, and a menu that opens and closes
// meanwhile must not end a loan that is not its own.
TEST_F (HostKeyboardTest, AMenuShownWhileTheRenameBoxHasTheKeysLeavesThemToIt)
{
    auto& main = *editor->mainComp;
    main.commands.runCommand (AppBar::writeCommand);
    ASSERT_NE (main.dialogs.writePage, nullptr);
    main.dialogs.writePage->openRename ("Name");
    ASSERT_TRUE (HostKeyboard::catchesKeys (*editor));

    juce::PopupMenu menu;
    menu.addItem (1, "One");
    GuardedMenu::show (menu, main, nullptr, [] (int) {});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shownMenuWindow() != nullptr; }));
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shownMenuWindow() == nullptr; }));
    // The menu's window may be gone before its closing work is done; running the loop further lets
    // a wrongful return of the keys happen before the check.
    pumpMessagesFor (50);

    EXPECT_TRUE (HostKeyboard::catchesKeys (*editor)) << "the menu took the rename box's keys with it";
    // Both halves are needed: the window must still catch keys and the focus must still be in the
    // box's text field, or typing would not reach it.
    EXPECT_TRUE (main.dialogs.writePage->renameBox->editor.hasKeyboardFocus (false));

    main.dialogs.writePage->renameBox->cancelButton.sendSynchronousChangeMessage();
    EXPECT_FALSE (HostKeyboard::catchesKeys (*editor));
}
}
