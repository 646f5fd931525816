// Menus and file dialogs left open while the host closes the editor: the choice made after that
// is dropped, nothing of the closed editor is run and nothing changes. Through the real editor
// on the desktop, with the framework's real menus and dialogs.

#include "core/files/FileMan.h"
#include "core/model/DSI_Program.h"
#include "core/plugin/QuorixAudioProcessor.h"
#include "core/protocol/SysExFrame.h"
#include "editor/controls/GuardedMenu.h"
#include "editor/desktop/GuardedFileDialog.h"
#include "editor/main/MainComp.h"
#include "editor/window/QuorixAudioProcessorEditor.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/synth/RecordFixtures.h"
#include "tests/support/xserver/XErrorGuard.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace
{
using Bytes = juce::Array<juce::uint8>;

// JUCE lists no displays when it runs without a screen, and then no menu or dialog window can be
// opened.
bool hasDisplay()
{
    return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty();
}

/** What a choice could change: the edit buffer, the banks, the selected program, the channel. */
struct Snapshot
{
    Bytes editBuffer;
    std::vector<Bytes> banks;
    int midiBank = 0;
    int midiProgram = 0;
    int channel = 0;

    // The buffers are copied into the snapshot's own arrays, so later changes to the controller do
    // not reach it. Comparing a snapshot taken before with one taken after depends on that.
    static Snapshot of (MidiCntrState& state)
    {
        Snapshot s;
        s.editBuffer = state.bankSet.workingBank->getEditBuffer();

        for (auto* bank : state.bankSet.bankList)
            s.banks.push_back (bank->getBankData());

        s.midiBank = state.link.midiBank;
        s.midiProgram = state.link.midiProgram;
        s.channel = state.ports.channel;
        return s;
    }

    // A field added to the snapshot has to be filled in above and compared here, or a change to it
    // would pass unnoticed.
    bool operator== (const Snapshot& other) const
    {
        return editBuffer == other.editBuffer && banks == other.banks && midiBank == other.midiBank
            && midiProgram == other.midiProgram && channel == other.channel;
    }
};

class EditorCloseGuardTest : public ::testing::Test
{
protected:
    // The temporary home is set up before the processor exists, so that files it reads or writes
    // are not the user's own. When the test is skipped, processor and editor stay null, which the
    // teardown has to accept.
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "no display to show a menu on";

        XErrorGuard::install();
        home = useTemporaryHome();
        processor = std::make_unique<QuorixAudioProcessor>();
        processor->state.controllerSettings.firstOpenDone = true;
        processor->editorWidth = 1191;
        processor->editorHeight = 700;
        editor.reset (dynamic_cast<QuorixAudioProcessorEditor*> (processor->createEditor()));
        // Gives the editor a real window of its own, standing in for the one a host would provide.
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    // Closes open menus and dialogs first, then the editor, then the processor the editor works
    // on. Resetting a null pointer does nothing, so this also serves skipped tests and tests that
    // have already closed the editor.
    void TearDown() override
    {
        closeWhatIsModal();
        editor.reset();
        processor.reset();
    }

    // Usable only while the editor exists. After editor.reset() the tests have to go through the
    // processor instead.
    MainComp& main() { return *editor->mainComp; }

    static juce::Component* modal() { return juce::Component::getCurrentlyModalComponent(); }

    static void closeWhatIsModal()
    {
        // Ending one modal component makes the next one below it the current one, so the loop
        // works down through nested menus and dialogs. JUCE runs their callbacks later from the
        // message loop, which is why messages are pumped afterwards.
        while (auto* c = modal())
            c->exitModalState (0);

        pumpMessagesFor (50);
    }

    /** Pumps until a menu or dialog is modal; that component. */
    static juce::Component* waitForModal()
    {
        // Waiting can end without a menu, in which case the result is null, so callers assert on
        // it before going on.
        pumpMessagesUntil ([] { return modal() != nullptr; });
        return modal();
    }

    /** Keys as the user presses them in the menu window, while it is there. */
    static void pressKeys (juce::Component::SafePointer<juce::Component> window, const std::vector<int>& keys)
    {
        // The window is checked before every key, because a key may close the menu and closing the
        // editor may already have removed it. The safe pointer turns null when the window is
        // deleted.
        for (int key : keys)
            if (window != nullptr)
                window->keyPressed (juce::KeyPress (key));
    }

    juce::File home;
    std::unique_ptr<QuorixAudioProcessor> processor;
    std::unique_ptr<QuorixAudioProcessorEditor> editor;
};

//==================================================================================================
// Menus

struct MenuRow
{
    const char* name;
    std::function<void (MainComp&)> open;
    std::vector<int> keys;   // what chooses an item that would change something
};

// Lets GoogleTest name the row in its output; it would otherwise print the raw bytes of the
// structure.
std::ostream& operator<< (std::ostream& out, const MenuRow& row) { return out << row.name; }

// The fixture is already a GoogleTest test, so only the parameter interface is added. Deriving
// from TestWithParam would bring in the test base class a second time.
class EditorMenusLeftOpen : public EditorCloseGuardTest,
                            public ::testing::WithParamInterface<MenuRow> {};

const int down = juce::KeyPress::downKey;
const int right = juce::KeyPress::rightKey;
const int enter = juce::KeyPress::returnKey;

TEST_P (EditorMenusLeftOpen, AChoiceAfterTheEditorClosedChangesNothing)
{
    const auto& row = GetParam();
    // A filled clipboard, so that Paste would change a program.
    main().copyProgram();
    // The edit buffer is replaced after the copy, so that it differs from the clipboard and a
    // Paste would show up in the snapshot.
    processor->state.bankSet.workingBank->setEditBuffer (RecordFixtures::patterned (9, 3, 0x7F));
    pumpMessagesFor (50);

    row.open (main());
    juce::Component::SafePointer<juce::Component> menuWindow (waitForModal());
    ASSERT_NE (menuWindow, nullptr) << "no menu opened";
    // Taken with the menu already open, so anything that opening it changed is not blamed on the
    // choice.
    const auto before = Snapshot::of (processor->state);

    // Stands for the host closing the editor while the menu is up. The keys that follow go to the
    // menu window if it still exists.
    editor.reset();
    pressKeys (menuWindow, row.keys);
    // An event that must not happen cannot be waited for, so messages are pumped for a fixed time
    // in which a late choice would have arrived.
    pumpMessagesFor (300);
    closeWhatIsModal();

    EXPECT_TRUE (Snapshot::of (processor->state) == before);
    EXPECT_EQ (modal(), nullptr) << "a dialog opened for a dropped choice";
}

// Each row opens one menu and gives the keys that would choose an item in it. The right key enters
// a submenu. Rows without a single call to open their menu set the fields the control would have
// set and then call the page's change callback directly.
INSTANTIATE_TEST_SUITE_P (Menus, EditorMenusLeftOpen, ::testing::Values (
    MenuRow { "file", [] (MainComp& m) { m.runCommand (AppBar::fileCommand); }, { down, enter } },
    MenuRow { "edit", [] (MainComp& m) { m.runCommand (AppBar::editCommand); }, { down, down, enter } },
    MenuRow { "send", [] (MainComp& m) { m.runCommand (AppBar::sendCommand); }, { down, down, enter } },
    MenuRow { "channel", [] (MainComp& m) { m.showChannelMenu(); }, { down, down, down, enter } },
    MenuRow { "program", [] (MainComp& m) { m.lcdClicked (1); }, { down, down, enter } },
    MenuRow { "category", [] (MainComp& m) { m.lcdClicked (3); }, { down, down, down, enter } },
    MenuRow { "slot", [] (MainComp& m) { m.showSlotMenu (0, 5); }, { down, down, enter } },
    MenuRow { "bank file", [] (MainComp& m) { m.setBankPageVisible (true); m.showBankFileMenu(); }, { down, enter } },
    MenuRow { "bank transfer", [] (MainComp& m) { m.setBankPageVisible (true); m.showBankTransferMenu(); }, { down, right, enter } },
    MenuRow { "presets", [] (MainComp& m) { m.setBankPageVisible (true); m.showPresetsMenu(); }, { down, right, enter } },
    MenuRow { "bank page category", [] (MainComp& m)
    {
        // The bank page is brought up first, then the grid is given the slot and the kind of
        // press, because the callback reads these fields to decide which menu to open.
        m.setBankPageVisible (true);
        auto& grid = m.pages.bankPage->grid;
        grid.bank = 0;
        grid.program = 5;
        grid.changeKind = PuxGrid::categoryColumnRightPressed;
        m.pages.bankPage->changeListenerCallback (&grid);
    }, { down, down, down, enter } },
    MenuRow { "write page category", [] (MainComp& m)
    {
        // The command brings up the write page, whose display is used in the next lines, so the
        // order cannot be swapped.
        m.runCommand (AppBar::writeCommand);
        m.dialogs.writePage->display.clickedRegion = LCD_Comp::categoryRegion;
        m.dialogs.writePage->changeListenerCallback (&m.dialogs.writePage->display);
    }, { down, down, down, enter } },
    MenuRow { "sequencer draw mode", [] (MainComp& m)
    {
        m.runCommand (EditorPages::sequencerView);
        m.pages.seqPage->changeListenerCallback (m.pages.seqPage->drawModeButton.get());
    }, { down, down, enter } },
    MenuRow { "knob's value menu", [] (MainComp& m)
    {
        auto& box = *m.pages.synthPanel->controls[43];
        box.changeKind = PuxCont::valueMenuWanted;
        m.pages.synthPanel->changeListenerCallback (&box);
    }, { down, down, down, enter } },
    MenuRow { "clock mode on the MIDI page", [] (MainComp& m)
    {
        m.runCommand (AppBar::midiCommand);
        auto& box = m.dialogs.setupPage->clockModeBox;
        box.changeKind = PuxCont::valueMenuWanted;
        m.dialogs.setupPage->changeListenerCallback (&box);
    }, { down, down, enter } }));

// Shows that the keys really work. Without it the table could pass simply because no key ever
// reached a menu.
TEST_F (EditorCloseGuardTest, WithTheEditorOpenTheSameKeysDoChooseFromTheMenu)
{
    // The control case for the table: the channel menu, opened and answered the same way.
    main().showChannelMenu();
    juce::Component::SafePointer<juce::Component> menuWindow (waitForModal());
    ASSERT_NE (menuWindow, nullptr);

    pressKeys (menuWindow, { down, down, down, enter });
    // Three downs and Enter end on channel 3. The choice is passed on through the message loop, so
    // the test waits for it.
    EXPECT_TRUE (pumpMessagesUntil ([this] { return processor->state.ports.channel == 3; }));
}

//==================================================================================================
// File dialogs

/** The framework's dialog box shown on the desktop now, or null. */
juce::FileChooserDialogBox* openDialogBox()
{
    auto& desktop = juce::Desktop::getInstance();

    // Goes through the top-level windows on the desktop. A dialog that is hidden but not yet
    // deleted does not count as open.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)); dialog != nullptr && dialog->isVisible())
            return dialog;

    return nullptr;
}

/** The file browser of the dialog box shown now, or null. */
juce::FileBrowserComponent* browserOfModalDialog()
{
    auto* dialog = openDialogBox();

    if (dialog == nullptr)
        return nullptr;

    // Searches the dialog's component tree depth first, since the browser is nested inside it. A
    // std::function is used because a lambda has no name by which to call itself.
    std::function<juce::FileBrowserComponent* (juce::Component&)> find = [&] (juce::Component& c) -> juce::FileBrowserComponent*
    {
        if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (&c))
            return browser;

        for (auto* child : c.getChildren())
            if (auto* found = find (*child))
                return found;

        return nullptr;
    };

    return find (*dialog);
}

/** Clicks the button of the open dialog box that reads `text`, as the user would. */
void clickDialogButton (const juce::String& text)
{
    std::function<juce::Button* (juce::Component&)> find = [&] (juce::Component& c) -> juce::Button*
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (&c); button != nullptr && button->getButtonText() == text)
            return button;

        for (auto* child : c.getChildren())
            if (auto* found = find (*child))
                return found;

        return nullptr;
    };

    // Does nothing if there is no dialog or no button with exactly this text. The click is only
    // posted, so callers pump messages until its effect shows.
    if (auto* dialog = openDialogBox())
        if (auto* button = find (*dialog))
            button->triggerClick();
}

/** Picks `file` in the open dialog box and confirms it, as the user would. */
void chooseInDialog (const juce::File& file)
{
    auto* browser = browserOfModalDialog();

    // With no dialog open the call has no effect. The tests that close the editor first rely on
    // this and can make the same call as the others.
    if (browser == nullptr)
        return;

    // The folder is set before the name, because the browser looks the name up in its current
    // folder. The double click then confirms the choice without the OK button.
    browser->setRoot (file.getParentDirectory());
    browser->setFileName (file.getFileName());
    browser->fileDoubleClicked (file);
}

class EditorFileDialogs : public EditorCloseGuardTest
{
protected:
    void SetUp() override
    {
        EditorCloseGuardTest::SetUp();

        // A skip inside the base class returns only from the base's function, so it has to be
        // asked for here. A dialog drawn by the operating system has no JUCE components that the
        // helpers could find.
        if (! IsSkipped() && juce::FileChooser::isPlatformDialogAvailable())
            GTEST_SKIP() << "the platform's dialog cannot be driven here";
    }

    /** A program file to load, with a record unlike the edit buffer. */
    juce::File programFile()
    {
        DSI_Program program;
        program.setData (RecordFixtures::patterned (21, 3, 0x7F));
        program.setName ("From The Dialog");
        // The file and the remembered record come from the same finished data, name included, so
        // after loading the edit buffer can be compared with it byte for byte.
        const auto bytes = SysExFrame::editBufferDumpOf (program.data);
        const auto file = home.getChildFile ("loaded.syx");
        file.replaceWithData (bytes.getRawDataPointer(), (size_t) bytes.size());
        loadedRecord = program.data;
        return file;
    }

    Bytes loadedRecord;
};

TEST_F (EditorFileDialogs, AProgramChosenWhileTheEditorIsOpenIsLoaded)
{
    const auto file = programFile();
    // Calls the handler for the chosen menu item directly, so no menu opens and the file dialog is
    // the only window in play.
    main().menus.fileMenuChosen (1);
    ASSERT_TRUE (pumpMessagesUntil ([] { return browserOfModalDialog() != nullptr; }));

    chooseInDialog (file);
    // The positive case for the tests that follow: it proves that the helpers can confirm a file
    // and that loading it changes the edit buffer.
    EXPECT_TRUE (pumpMessagesUntil ([this] { return processor->state.bankSet.workingBank->getEditBuffer() == loadedRecord; }));
}

TEST_F (EditorFileDialogs, AProgramChosenAfterTheEditorClosedIsDropped)
{
    const auto file = programFile();
    main().menus.fileMenuChosen (1);
    ASSERT_TRUE (pumpMessagesUntil ([] { return browserOfModalDialog() != nullptr; }));
    const auto before = Snapshot::of (processor->state);

    editor.reset();
    // The dialog has to disappear together with the editor. The attempt to choose after it has an
    // effect only if a dialog was left behind.
    EXPECT_EQ (openDialogBox(), nullptr) << "the dialog outlived the editor";
    chooseInDialog (file);
    pumpMessagesFor (300);

    EXPECT_TRUE (Snapshot::of (processor->state) == before);
}

TEST_F (EditorFileDialogs, AFileNamedForSavingAfterTheEditorClosedIsNotWritten)
{
    const auto file = home.getChildFile ("saved.syx");
    main().menus.fileMenuChosen (2);
    ASSERT_TRUE (pumpMessagesUntil ([] { return browserOfModalDialog() != nullptr; }));

    editor.reset();
    EXPECT_EQ (openDialogBox(), nullptr) << "the dialog outlived the editor";
    chooseInDialog (file);
    pumpMessagesFor (300);

    // The name lies in the temporary home and the test never creates the file, so its existence
    // would mean that the save went ahead.
    EXPECT_FALSE (file.exists());
}

TEST_F (EditorFileDialogs, ABankFileChosenAfterTheEditorClosedLeavesTheBank)
{
    const auto file = programFile();
    main().menus.bankFileMenuChosen (100);
    ASSERT_TRUE (pumpMessagesUntil ([] { return browserOfModalDialog() != nullptr; }));
    const auto before = Snapshot::of (processor->state);

    editor.reset();
    EXPECT_EQ (openDialogBox(), nullptr) << "the dialog outlived the editor";
    chooseInDialog (file);
    pumpMessagesFor (300);

    EXPECT_TRUE (Snapshot::of (processor->state) == before);
}

//==================================================================================================
// The guards on their own

TEST (GuardsTest, AChoiceReachesItsOwnerOnlyWhileTheOwnerExistsAndOnlyWhenOneWasMade)
{
    std::vector<int> menuChoices;
    std::vector<juce::File> files;
    auto owner = std::make_unique<juce::Component>();
    // The guard wraps a callback and ties it to a component. A bare component is enough as owner,
    // since only its existence matters.
    const auto menuChoice = GuardedMenu::guard (*owner, [&] (int id) { menuChoices.push_back (id); });
    const auto fileChoice = GuardedFileDialog::guard (*owner, [&] (const juce::File& f) { files.push_back (f); });
    const auto someFile = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("x.syx");

    // Of the three menu answers only 4 gets through: 0 means dismissed, and 5 comes after the
    // owner is gone. With the files, the empty one stands for a cancelled dialog and the last call
    // comes too late.
    menuChoice (0);
    menuChoice (4);
    fileChoice (juce::File());
    fileChoice (someFile);
    owner.reset();
    menuChoice (5);
    fileChoice (someFile);

    EXPECT_EQ (menuChoices, std::vector<int> { 4 });
    EXPECT_EQ (files, std::vector<juce::File> { someFile });
}
}

//==================================================================================================
// The reader's own open dialog

TEST (FileManDialogTest, AConfirmedFileBecomesTheChosenFileAndACancelledDialogLeavesIt)
{
    XErrorGuard::install();
    FileMan reader;
    const juce::TemporaryFile chosen (".syx");
    const auto first = chosen.getFile();
    // The file has to exist to be picked in an open dialog. It can stay empty, because only the
    // choice is tested and not its content.
    ASSERT_TRUE (first.create().wasOk());
    std::vector<bool> answers;

    reader.browseForFileToOpen (FileMan::programBankKind, [&answers] (bool confirmed) { answers.push_back (confirmed); });
    ASSERT_TRUE (pumpMessagesUntil ([] { return browserOfModalDialog() != nullptr; }));
    EXPECT_EQ (reader.fileType, FileMan::programBankKind);
    chooseInDialog (first);
    // The callback runs from the message loop after the dialog closes, so the chosen file is
    // looked at only once the answer has arrived.
    ASSERT_TRUE (pumpMessagesUntil ([&answers] { return answers.size() == 1; }));
    EXPECT_EQ (reader.chosenFile, first);

    reader.browseForFileToOpen (FileMan::singleProgramKind, [&answers] (bool confirmed) { answers.push_back (confirmed); });
    ASSERT_TRUE (pumpMessagesUntil ([] { return browserOfModalDialog() != nullptr; }));
    // Cancelling still calls back, with false, so a caller always learns that the dialog has
    // ended; the file chosen earlier stays in place.
    clickDialogButton ("Cancel");
    ASSERT_TRUE (pumpMessagesUntil ([&answers] { return answers.size() == 2; }));

    EXPECT_EQ (answers, (std::vector<bool> { true, false }));
    EXPECT_EQ (reader.chosenFile, first);
}

TEST (FileManDialogTest, AFileChosenAfterTheReaderIsGoneReachesNobody)
{
    XErrorGuard::install();
    // Held by pointer so that the test can destroy the reader while its dialog is still open.
    auto reader = std::make_unique<FileMan>();
    bool called = false;

    reader->browseForFileToOpen (FileMan::singleProgramKind, [&called] (bool) { called = true; });
    ASSERT_TRUE (pumpMessagesUntil ([] { return browserOfModalDialog() != nullptr; }));
    reader.reset();
    EXPECT_EQ (openDialogBox(), nullptr) << "the dialog outlived its reader";
    const juce::TemporaryFile late (".syx");
    ASSERT_TRUE (late.getFile().create().wasOk());
    chooseInDialog (late.getFile());
    pumpMessagesFor (300);

    EXPECT_FALSE (called);
}
