// The editor's native windows leave the keyboard to the host: the editor's own window, its menus'
// windows, and the loans of the rename box and of an open menu, which take the keyboard and give
// it back.

#include "editor/controls/GuardedMenu.h"
#include "editor/desktop/HostKeyboard.h"
#include "editor/main/MainComp.h"
#include "editor/pages/WriteSnd.h"
#include "tests/editor/window/EditorWindowRig.h"
#include "tests/support/common/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
// Gives each test a real editor window of its own, since the keyboard rules tested here concern
// native windows.
class HostKeyboardTest : public ::testing::Test, protected EditorWindowRig
{
protected:
    void SetUp() override
    {
        // The skip leaves SetUp before open() and the test body is not run. TearDown still runs,
        // so close() is then called with nothing opened.
        if (! hasDisplay())
            GTEST_SKIP() << "no display for the editor's window";

        open();
        pumpMessagesFor (50);
    }

    void TearDown() override
    {
        // Menus are dismissed first and messages pumped, so their windows can go while the editor
        // that showed them still exists.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessagesFor (50);
        close();
    }

    /** The window of the pop-up menu shown now, or null. */
    static juce::Component* shownMenuWindow()
    {
        // JUCE names the window of a pop-up menu "menu" and puts it on the desktop as a component
        // of its own, so a search by name finds it.
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isShowing())
                return c;

        return nullptr;
    }

    /** The write page with its rename box open; null when the page did not open. */
    WriteSnd* openRenameBox()
    {
        auto& main = *editor->mainComp;
        // The command creates the page, so writePage is read after it. The pointer returned stays
        // owned by main.dialogs.
        main.runCommand (AppBar::writeCommand);

        if (main.dialogs.writePage != nullptr)
            main.dialogs.writePage->openRename ("Name");

        return main.dialogs.writePage.get();
    }

    /** A menu of one item shown by the editor below `target` (at the mouse when null); whether
        its window came up. */
    bool showMenu (juce::Component* target)
    {
        juce::PopupMenu menu;
        menu.addItem (1, "One");
        // The window comes up through the message loop, hence the pumping below. The callback
        // ignores the choice because the tests dismiss the menu.
        GuardedMenu::show (menu, *editor->mainComp, target, [] (int) {});
        return pumpMessagesUntil ([&] { return shownMenuWindow() != nullptr; });
    }
};

TEST_F (HostKeyboardTest, TheEditorsWindowCatchesNoKeysAndTakesNoFocusAtAClick)
{
    // Without a native window the check below would prove nothing about one.
    ASSERT_NE (editor->getPeer(), nullptr);
    EXPECT_FALSE (HostKeyboard::catchesKeys (*editor));
}

TEST_F (HostKeyboardTest, AMenusWindowCatchesNoKeysEither)
{
    ASSERT_TRUE (showMenu (editor->mainComp->pages.appBar->buttonFor (AppBar::fileCommand)));
    EXPECT_FALSE (HostKeyboard::catchesKeys (*shownMenuWindow()));
}

TEST_F (HostKeyboardTest, ALoanGivesTheFieldTheKeysAndTheEndOfItTakesThemBack)
{
    juce::TextEditor field;
    editor->mainComp->addAndMakeVisible (field);
    field.setBounds (100, 100, 180, 24);

    {
        // The loan lasts as long as this object: the constructor takes the keys for the field, the
        // destructor at the closing brace returns them. The field must already be on screen.
        const HostKeyboard::Loan loan (field);
        EXPECT_TRUE (HostKeyboard::catchesKeys (*editor)) << "the window does not listen for the keys typed";
        EXPECT_TRUE (field.hasKeyboardFocus (false));
    }

    EXPECT_FALSE (HostKeyboard::catchesKeys (*editor));
    EXPECT_FALSE (field.hasKeyboardFocus (false));
    editor->mainComp->removeChildComponent (&field);
}

TEST_F (HostKeyboardTest, ALoanForAFieldOffScreenTakesNothing)
{
    // This field is never given a parent, so it has no window to borrow keys for. Neither the
    // start nor the end of the loan may change the editor's window.
    juce::TextEditor field;

    {
        const HostKeyboard::Loan loan (field);
        EXPECT_FALSE (HostKeyboard::catchesKeys (*editor));
        EXPECT_FALSE (field.hasKeyboardFocus (false));
    }

    EXPECT_FALSE (HostKeyboard::catchesKeys (*editor));
}

TEST_F (HostKeyboardTest, TheRenameBoxBorrowsTheKeysWhileItIsOpen)
{
    auto* page = openRenameBox();
    ASSERT_NE (page, nullptr);
    EXPECT_TRUE (HostKeyboard::catchesKeys (*editor));

    // A synchronous message runs the listeners before it returns, so the results can be checked at
    // once without pumping.
    page->renameBox->cancelButton.sendSynchronousChangeMessage();
    EXPECT_FALSE (page->renameOpen);
    EXPECT_FALSE (HostKeyboard::catchesKeys (*editor));
}

TEST_F (HostKeyboardTest, AShownMenuBorrowsTheKeysUntilItCloses)
{
    ASSERT_TRUE (showMenu (editor->mainComp->pages.appBar->buttonFor (AppBar::editCommand)));
    EXPECT_TRUE (HostKeyboard::catchesKeys (*editor)) << "the editor's window does not take the menu's keys";

    juce::PopupMenu::dismissAllActiveMenus();
    // The menu's loan ends through the message loop, so its end is waited for, not checked at
    // once.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! HostKeyboard::catchesKeys (*editor); })) << "the closed menu kept the keys";
}

TEST_F (HostKeyboardTest, AMenuShownWhileTheRenameBoxHasTheKeysLeavesThemToIt)
{
    auto* page = openRenameBox();
    ASSERT_NE (page, nullptr);
    ASSERT_TRUE (HostKeyboard::catchesKeys (*editor));

    // The order matters: the rename box already holds the keys when the menu opens, so the menu
    // has nothing of its own to return.
    ASSERT_TRUE (showMenu (nullptr));
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shownMenuWindow() == nullptr; }));
    // Leaves time for a late return of the keys after the menu's window has gone. Without it the
    // checks below could pass too early.
    pumpMessagesFor (50);

    EXPECT_TRUE (HostKeyboard::catchesKeys (*editor)) << "the menu took the rename box's keys with it";
    EXPECT_TRUE (page->renameBox->editor.hasKeyboardFocus (false));

    // The rename box's own loan must still end normally after the menu has come and gone.
    page->renameBox->cancelButton.sendSynchronousChangeMessage();
    EXPECT_FALSE (HostKeyboard::catchesKeys (*editor));
}
}
