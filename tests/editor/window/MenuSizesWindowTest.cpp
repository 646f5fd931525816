// Every pop-up menu of the real editor window, opened the way the editor opens it, at each of the
// window's sizes: the menus are drawn at the desktop's size whatever the editor's scale, so a
// menu's rows are as high at the smallest window as at the largest.

#include "core/plugin/QuorixAudioProcessor.h"
#include "editor/controls/PuxCont.h"
#include "editor/main/AppBar.h"
#include "editor/main/MainComp.h"
#include "editor/window/QuorixAudioProcessorEditor.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/xserver/XErrorGuard.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace
{
// One menu to measure. The function must do everything needed to open it from a freshly opened
// editor, including going to the page it belongs to.
struct MenuCase
{
    const char* name;
    std::function<void (MainComp&)> open;
};

// GoogleTest prints the parameter with this, so a failure names the menu.
std::ostream& operator<< (std::ostream& out, const MenuCase& menu)
{
    return out << menu.name;
}

/** The first control of the panel that opens a value menu. */
PuxCont& firstValueBox (EditorPanel& panel)
{
    // Only a control on show will do, and isShowing() is true only once the editor is visible on
    // the desktop, which openEditor sees to.
    for (auto* control : panel.controls)
        if (control->style == PuxCont::valueMenuStyle && control->isShowing())
            return *control;

    return *panel.controls[0];
}

/** The value menu of a panel's control, opened as the panel opens it when the control asks. */
void openValueMenu (EditorPanel& panel, PuxCont& box)
{
    // The control's request is set before the callback is called directly, so the panel finds it
    // in place without waiting for the message loop.
    box.changeKind = PuxCont::valueMenuWanted;
    panel.changeListenerCallback (&box);
}

void openZoomedValueMenu (MainComp& main)
{
    auto& box = firstValueBox (*main.pages.synthPanel);
    main.showZoomSection (100 + box.section);
    // The two panels keep their controls in the same order, so the box's index in the main panel
    // finds its counterpart in the zoomed one.
    openValueMenu (*main.pages.zoomPanel, *main.pages.zoomPanel->controls[main.pages.synthPanel->controls.indexOf (&box)]);
}

void openWritePageCategoryMenu (MainComp& main)
{
    main.runCommand (AppBar::writeCommand);
    // The display's click is imitated by setting the region and calling the page's listener. It is
    // the same region number that the category menu of the main display is opened with.
    main.dialogs.writePage->display.clickedRegion = 3;
    main.dialogs.writePage->changeListenerCallback (&main.dialogs.writePage->display);
}

const MenuCase menuCases[] = {
    { "command bar FILE", [] (MainComp& m) { m.showFileMenu(); } },
    { "command bar EDIT", [] (MainComp& m) { m.showEditMenu(); } },
    { "command bar Send", [] (MainComp& m) { m.showSendMenu(); } },
    { "channel", [] (MainComp& m) { m.showChannelMenu(); } },
    { "display's program menu", [] (MainComp& m) { m.showProgramMenu(); } },
    { "display's category menu", [] (MainComp& m) { m.lcdClicked (3); } },
    { "bank page FILE", [] (MainComp& m) { m.runCommand (AppBar::bankCommand); m.showBankFileMenu(); } },
    { "bank page MIDI", [] (MainComp& m) { m.runCommand (AppBar::bankCommand); m.showBankTransferMenu(); } },
    { "bank page PRESETS", [] (MainComp& m) { m.runCommand (AppBar::bankCommand); m.showPresetsMenu(); } },
    { "bank page slot", [] (MainComp& m) { m.runCommand (AppBar::bankCommand); m.showSlotMenu (0, 4); } },
    { "knob's value menu", [] (MainComp& m) { openValueMenu (*m.pages.synthPanel, firstValueBox (*m.pages.synthPanel)); } },
    { "zoomed knob's value menu", openZoomedValueMenu },
    { "MIDI page's clock menu", [] (MainComp& m) { m.runCommand (AppBar::midiCommand); m.dialogs.setupPage->showPortMenu (MIDI_Setup::clockModeCommand); } },
    { "sequencer's draw-mode menu", [] (MainComp& m) { m.runCommand (EditorPages::sequencerView); m.pages.seqPage->drawModeButton->sendSynchronousChangeMessage(); } },
    { "write page's category menu", openWritePageCategoryMenu },
};

// The design width of 1191 is among them, so the reference measurement is also repeated in a new
// window.
constexpr int windowWidths[] = { 452, 700, 1012, 1191, 1429 };

class MenuSizes : public ::testing::TestWithParam<MenuCase>
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
            GTEST_SKIP() << "no display for the editor's window";

        XErrorGuard::install();
        useTemporaryHome();
        processor = std::make_unique<QuorixAudioProcessor>();
        processor->state.controllerSettings.firstOpenDone = true;
    }

    void TearDown() override
    {
        // Menus go first and get time to close while the editor they came from still exists; the
        // editor then goes before its processor.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessagesFor (50);
        closeEditor();
        processor.reset();
    }

    void openEditor (int width)
    {
        processor->editorWidth = width;
        // The height is derived from the width, so the window opens in the editor's own
        // proportions.
        processor->editorHeight = EditorScale::heightForWidth (width);
        editor.reset (dynamic_cast<QuorixAudioProcessorEditor*> (processor->createEditor()));
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    void closeEditor()
    {
        // Null after a skipped SetUp or when the test has already closed the window, as TearDown
        // calls this again.
        if (editor != nullptr)
            editor->removeFromDesktop();

        editor.reset();
    }

    /** The height on the screen of the first row of the menu shown now; 0 when none is shown. */
    static int shownRowHeight()
    {
        auto& desktop = juce::Desktop::getInstance();

        // JUCE puts each pop-up menu on the desktop as a window of its own named "menu", so it is
        // looked for there and not among the editor's children.
        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            auto* window = desktop.getComponent (i);

            if (window == nullptr || window->getName() != "menu" || ! window->isShowing())
                continue;

            // Children without height are passed over. The height is multiplied by the window's
            // desktop scale to get screen pixels: a row of 24 at a scale of 1.5 counts as 36.
            for (auto* row : window->getChildren())
                if (row->getHeight() > 0)
                    return juce::roundToInt ((float) row->getHeight() * window->getDesktopScaleFactor());
        }

        return 0;
    }

    /** Opens the menu as the editor does and measures its row. */
    int rowHeightOf (const MenuCase& menu)
    {
        int height = 0;

        menu.open (*editor->mainComp);
        // The menu may appear only after some messages. The first height above 0 is kept and not
        // measured again; if no menu shows, it stays 0.
        pumpMessagesUntil ([&height] { return height > 0 || (height = shownRowHeight()) > 0; });
        juce::PopupMenu::dismissAllActiveMenus();
        // Lets the dismissed menu disappear, so the next measurement cannot pick up its row.
        pumpMessagesFor (50);
        return height;
    }

    std::unique_ptr<QuorixAudioProcessor> processor;
    std::unique_ptr<QuorixAudioProcessorEditor> editor;
};

TEST_P (MenuSizes, RowsAreAsHighAtEveryWindowSize)
{
    openEditor (1191);
    const int designRow = rowHeightOf (GetParam());
    // Stops here if no menu was seen; otherwise a reference of 0 would match other menus that
    // failed to open.
    ASSERT_GT (designRow, 0) << "no menu opened";
    closeEditor();

    for (const int width : windowWidths)
    {
        openEditor (width);
        EXPECT_EQ (rowHeightOf (GetParam()), designRow) << "at " << width << " wide";
        closeEditor();
    }
}

INSTANTIATE_TEST_SUITE_P (EveryMenu, MenuSizes, ::testing::ValuesIn (menuCases));
}
