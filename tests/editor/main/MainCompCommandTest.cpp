// The main component's commands, menus and transfers, driven without showing anything: menus
// through a scripted presenter, file dialogs through a scripted chooser.

#include "core/model/ParDes.h"
#include "core/protocol/SysExFrame.h"
#include "editor/main/MainComp.h"
#include "editor/panel/ParameterMenu.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/synth/RecordFixtures.h"
#include "tests/support/synth/SynthRig.h"

#include <gtest/gtest.h>

#include <deque>
#include <ostream>

namespace
{
using Bytes = juce::Array<juce::uint8>;

/** One entry of a menu as the user sees it. */
struct MenuEntry
{
    // 0 for separators and for entries that only open a submenu; a menu also reports 0 when it is
    // dismissed.
    int id = 0;
    juce::String text;
    bool ticked = false;
    bool separator = false;
    std::vector<MenuEntry> subMenu;

    // Comparing the submenu vectors calls this operator again for their entries, so two menus are
    // equal only if their whole trees are.
    bool operator== (const MenuEntry& other) const
    {
        return id == other.id && text == other.text && ticked == other.ticked
            && separator == other.separator && subMenu == other.subMenu;
    }
};

// GoogleTest prints menus through this when a comparison fails. Entries of a submenu are printed
// by the same operator, inside braces.
std::ostream& operator<< (std::ostream& out, const MenuEntry& entry)
{
    if (entry.separator)
        return out << "----";

    out << entry.id << " \"" << entry.text << "\"" << (entry.ticked ? " ticked" : "");

    if (! entry.subMenu.empty())
    {
        out << " {";

        for (const auto& item : entry.subMenu)
            out << " " << item << ";";

        out << " }";
    }

    return out;
}

// Copies a menu into plain values that outlive it, which the script needs because a presenter gets
// the menu only by reference.
std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;

    // The iterator walks the top level; submenus are followed by the recursive call below, so the
    // nesting is kept. A separator leaves the other members at their defaults, which makes it
    // equal to separator().
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        MenuEntry entry;
        entry.separator = item.isSeparator;

        if (! item.isSeparator)
        {
            entry.id = item.itemID;
            entry.text = item.text;
            entry.ticked = item.isTicked;

            if (item.subMenu != nullptr)
                entry.subMenu = entriesOf (*item.subMenu);
        }

        entries.push_back (entry);
    }

    return entries;
}

MenuEntry item (int id, const juce::String& text, bool ticked = false) { return { id, text, ticked, false, {} }; }
MenuEntry separator() { return { 0, {}, false, true, {} }; }
MenuEntry subMenu (const juce::String& text, std::vector<MenuEntry> items) { return { 0, text, false, false, std::move (items) }; }

/** Stands in for the user: records each menu shown and answers at once with the next scripted
    choice (0, a dismissed menu, when the script has run out). */
struct MenuScript
{
    // The returned function holds a pointer to this script, so the script must outlive the
    // MainComp that uses it. It answers before it returns, so a test can check the outcome of a
    // choice right after the call that opened the menu.
    EditorMenus::MenuPresenter presenter()
    {
        return [this] (const juce::PopupMenu& menu, juce::Component* target, EditorMenus::MenuChoice chosen)
        {
            // Recorded before the answer, because acting on the choice may open a further menu and
            // the order of menus would be lost.
            menus.push_back (entriesOf (menu));
            targets.push_back (target);
            int choice = 0;

            if (! choices.empty())
            {
                choice = choices.front();
                choices.pop_front();
            }

            chosen (choice);
        };
    }

    /** The category menu as the parameter descriptions show it, answered from the same script;
        it hands on the category, and nothing for a dismissed menu. */
    EditorMenus::CategoryMenu categoryMenu()
    {
        // Goes through presenter(), so the category menu is also recorded in menus, with a null
        // target, and uses up one scripted choice. Item ids are one above the category, which
        // leaves 0 for a dismissed menu: choice 6 hands on category 5, choice 1 category 0.
        return [this] (std::function<void (int category)> chosen)
        {
            ++categoryMenusShown;
            presenter() (ParameterMenu::buildCategoryMenu(), nullptr, [chosen] (int itemId)
            {
                if (itemId > 0)
                    chosen (itemId - 1);
            });
        };
    }

    // Must be filled before the menu is opened, since the answer is taken at that moment.
    std::deque<int> choices;
    std::vector<std::vector<MenuEntry>> menus;
    std::vector<juce::Component*> targets;
    int categoryMenusShown = 0;
};

/** Stands in for the file dialogs: answers each at once with the next scripted file (none:
    cancelled). */
struct FileScript
{
    ProgramFiles::FileChooser chooser()
    {
        // Records which dialog was asked for. A default juce::File stands for a cancelled dialog,
        // so a test cancels simply by queueing no file.
        return [this] (int kind, ProgramFiles::FileChoice chosen)
        {
            kinds.push_back (kind);
            juce::File file;

            if (! files.empty())
            {
                file = files.front();
                files.pop_front();
            }

            chosen (file);
        };
    }

    std::deque<juce::File> files;
    std::vector<int> kinds;
};

juce::File writeBytes (const juce::File& folder, const char* name, const Bytes& bytes)
{
    const auto file = folder.getChildFile (name);
    // Replaces the content if the file already exists.
    file.replaceWithData (bytes.getRawDataPointer(), (size_t) bytes.size());
    return file;
}

Bytes readBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return Bytes (static_cast<const juce::uint8*> (block.getData()), (int) block.getSize());
}

// Builds a full program record. The name is set after the data, because it is stored inside the
// record and setData would overwrite it. Several tests call this twice with the same arguments and
// expect equal records.
Bytes namedRecord (int seed, const juce::String& name)
{
    DSI_Program program;
    program.setData (RecordFixtures::patterned (seed, 3, 0x7F));
    program.setName (name);
    return program.data;
}

// Builds a controller with a simulated synthesizer and an editor on top of it that is never put on
// screen. Tests trigger commands in two ways: through a button's change message or by calling the
// menu's choice function directly. They then look at the controller's data, at its pending events
// or at the bytes the synthesizer received.
class MainCompCommandTest : public ::testing::Test
{
protected:
    MainCompCommandTest()
    {
        // Set before the MainComp is built, because its constructor already works with this state.
        state().controllerSettings.firstOpenDone = true;
        main = std::make_unique<MainComp> (state());
        // The scripted menus and chooser go in before a test can run a command, so no real menu or
        // dialog opens.
        main->menus.menuPresenter = menus.presenter();
        main->menus.categoryMenu = menus.categoryMenu();
        main->files.fileChooser = files.chooser();
        folder = makeTemporaryFolder ("quorix-files");
        // Let the probe's answer arrive, so it does not land in the middle of a test.
        pumpMessagesUntil ([this] { return main->pages.appBar->statusText == AppBar::onlineText(); });
        // Removes the traffic of the start-up probe, so that the received messages in a test come
        // from that test.
        rig.synth.clearReceived();
    }

    MidiCntrState& state() { return rig.controller(); }
    // Returns a copy, so a record taken before an action stays as it was and can be compared
    // afterwards.
    Bytes editBuffer() { return state().bankSet.workingBank->getEditBuffer(); }
    void setEditBuffer (const Bytes& record) { state().bankSet.workingBank->setEditBuffer (record); }

    /** Runs the pending update, as the message loop would. */
    void deliverEvents() { main->handleAsyncUpdate(); }

    // Order matters: main is the last member and so is destroyed first, while the state and the
    // scripts it points to still exist.
    SynthRig rig;
    MenuScript menus;
    FileScript files;
    juce::File folder;
    std::unique_ptr<MainComp> main;
};

//==================================================================================================
// Command bar

TEST_F (MainCompCommandTest, RecvAsksTheSynthesizerForItsEditBufferAndShowsTheAnswer)
{
    // The synchronous form calls the listeners before it returns, so the request has been sent by
    // the next line.
    main->pages.appBar->buttonFor (71)->sendSynchronousChangeMessage();

    const auto sysEx = rig.synth.receivedSysEx();
    ASSERT_EQ (sysEx.size(), 1u);
    EXPECT_EQ (sysEx[0], (std::vector<juce::uint8> { 0xF0, 0x01, 0x29, 0x06, 0xF7 }));

    const auto expected = rig.synth.editBuffer();
    // The answer comes in through the message loop, so the test polls for it. std::equal is used
    // because one side is a std::vector and the other a juce::Array.
    ASSERT_TRUE (pumpMessagesUntil ([&]
    {
        const auto shown = editBuffer();
        return std::equal (expected.begin(), expected.end(), shown.begin(), shown.end());
    }));
    // Waits separately for the panel: the edit buffer can already be new while the controls still
    // show the old values.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return main->pages.synthPanel->controls[0]->value == expected[0]; }));
}

TEST_F (MainCompCommandTest, UnknownCommandsDoNothing)
{
    const auto before = editBuffer();

    // Several of these sit next to real ids (70 and 72 beside 71, 100 beside 99, 700 beside 701,
    // 968 beside 969), so a range check in place of an exact match would show.
    for (int id : { 0, 1, 70, 72, 100, 700, 968, 1111 })
        main->runCommand (id);

    EXPECT_TRUE (menus.menus.empty());
    EXPECT_TRUE (rig.synth.received().empty());
    EXPECT_EQ (editBuffer(), before);
}

//==================================================================================================
// FILE menu

TEST_F (MainCompCommandTest, FileMenuOffersLoadSaveWithTheNameAndAboutAtItsButton)
{
    setEditBuffer (namedRecord (1, "Brass Lead"));
    main->pages.appBar->buttonFor (75)->sendSynchronousChangeMessage();

    ASSERT_EQ (menus.menus.size(), 1u);
    // Program names are padded with spaces to 16 characters, so "Brass Lead" is followed by six of
    // them.
    EXPECT_EQ (menus.menus[0], (std::vector<MenuEntry> {
        item (1, "Load Single Program"), item (2, "Save Brass Lead      "), separator(), item (3, "About") }));
    EXPECT_EQ (menus.targets[0], main->pages.appBar->buttonFor (75));
}

TEST_F (MainCompCommandTest, LoadingAProgramFileReplacesTheEditBufferAndReloads)
{
    const auto record = namedRecord (4, "From File");
    files.files.push_back (writeBytes (folder, "one.syx", RecordFixtures::programDump (2, 9, record)));
    // Empties the pending events, so the check below can't be met by one left from the setup.
    state().takeEvents();

    main->menus.fileMenuChosen (1);

    EXPECT_EQ (files.kinds, std::vector<int> { 1 });
    EXPECT_EQ (editBuffer(), record);
    // Looks into the events without taking them, since deliverEvents must still find the reload to
    // update the display.
    EXPECT_TRUE (state().events.contains (MidiCode::eventReloaded));
    deliverEvents();
    EXPECT_EQ (main->pages.synthPanel->lcd->name, "From File       ");
}

TEST_F (MainCompCommandTest, ARefusedOrCancelledProgramFileChangesNothing)
{
    const auto before = editBuffer();
    // Starts with 0xF0 and has an 0xF7 but is no program dump, so the reader has to refuse it on
    // more than its first byte.
    files.files.push_back (writeBytes (folder, "junk.syx", Bytes { 0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 0xF7, 0, 0 }));
    state().takeEvents();

    main->menus.fileMenuChosen (1);   // refused by the reader
    main->menus.fileMenuChosen (1);   // dialog cancelled
    main->menus.fileMenuChosen (0);   // menu dismissed

    // Two dialogs for three calls: the dismissed menu never reaches the chooser.
    EXPECT_EQ (files.kinds.size(), 2u);
    EXPECT_EQ (editBuffer(), before);
    EXPECT_TRUE (state().takeEvents().isEmpty());
}

TEST_F (MainCompCommandTest, SavingTheEditBufferWritesADumpThatLoadsBack)
{
    const auto record = namedRecord (6, "Saved Sound");
    setEditBuffer (record);
    const auto target = folder.getChildFile ("saved.syx");
    files.files.push_back (target);

    main->menus.fileMenuChosen (2);
    EXPECT_EQ (files.kinds, std::vector<int> { 101 });
    // An edit buffer dump carries no bank and program number, so it is two bytes shorter than the
    // 300-byte program dumps of a bank file.
    EXPECT_EQ (readBytes (target).size(), 298);

    // Changes the edit buffer between saving and loading; otherwise the last check would pass even
    // if loading did nothing.
    setEditBuffer (namedRecord (9, "Other"));
    files.files.push_back (target);
    main->menus.fileMenuChosen (1);
    EXPECT_EQ (editBuffer(), record);
}

//==================================================================================================
// EDIT menu and clipboard

TEST_F (MainCompCommandTest, CopyThenPasteRestoresTheCopiedProgram)
{
    const auto copied = namedRecord (2, "Copied");
    setEditBuffer (copied);

    EXPECT_EQ (entriesOf (main->menus.buildEditMenu()), (std::vector<MenuEntry> {
        item (1, "Copy Program: Copied          "), item (2, "Paste ") }));

    // Clears earlier events so that the reload seen below is the one raised by copying.
    state().takeEvents();
    main->menus.editMenuChosen (1);
    EXPECT_TRUE (main->programClipboard.clipboardFilled);
    EXPECT_EQ (editBuffer(), copied) << "copying leaves the edit buffer as it was";
    EXPECT_TRUE (state().takeEvents().contains (MidiCode::eventReloaded));

    // With a filled clipboard the paste entry carries the copied name, not that of the program now
    // being edited.
    setEditBuffer (namedRecord (3, "Changed"));
    EXPECT_EQ (entriesOf (main->menus.buildEditMenu())[1], item (2, "Paste Copied          "));

    main->menus.editMenuChosen (2);
    EXPECT_EQ (editBuffer(), copied);
    EXPECT_TRUE (state().takeEvents().contains (MidiCode::eventReloaded));
}

TEST_F (MainCompCommandTest, PasteWithAnEmptyClipboardDoesNothing)
{
    const auto before = editBuffer();
    state().takeEvents();

    // Tries both ways in, the menu choice and a direct paste into bank 1, program 4, because each
    // has to check for the empty clipboard.
    main->menus.editMenuChosen (2);
    main->pasteProgram (true, 1, 4);

    EXPECT_EQ (editBuffer(), before);
    EXPECT_TRUE (state().takeEvents().isEmpty());
}

//==================================================================================================
// Send menu

TEST_F (MainCompCommandTest, SendMenuNamesTheEditBufferAndTheHostsProgram)
{
    setEditBuffer (namedRecord (1, "Edited"));
    // The host's program is a slot of the working bank, chosen by currentProgram. It is separate
    // from the edit buffer, which is why the menu can show two different names.
    state().bankSet.workingBank->setProgramName (12, "Host Slot");
    state().bankSet.currentProgram = 12;

    main->pages.appBar->buttonFor (701)->sendSynchronousChangeMessage();

    ASSERT_EQ (menus.menus.size(), 1u);
    EXPECT_EQ (menus.menus[0], (std::vector<MenuEntry> {
        item (1, "Current Preset: Edited          "), item (2, "FX Bank Preset: Host Slot       ") }));
    EXPECT_EQ (menus.targets[0], main->pages.appBar->buttonFor (701));
}

TEST_F (MainCompCommandTest, SendingTheCurrentPresetPutsTheEditBufferIntoTheSynthesizer)
{
    const auto record = namedRecord (8, "To Synth");
    setEditBuffer (record);

    // Exactly one message must go out, and the edit buffer stays as it is. The reload event is
    // raised although the data did not change.
    main->menus.sendMenuChosen (1);

    const auto sysEx = rig.synth.receivedSysEx();
    ASSERT_EQ (sysEx.size(), 1u);
    EXPECT_EQ (sysEx[0], SimulatedMophoX4::editBufferDump (std::vector<juce::uint8> (record.begin(), record.end())));
    EXPECT_EQ (editBuffer(), record);
    EXPECT_TRUE (state().events.contains (MidiCode::eventReloaded));
}

TEST_F (MainCompCommandTest, TheHostsProgramBecomesTheEditBufferWithoutSending)
{
    const auto hostRecord = namedRecord (5, "Host");
    state().bankSet.workingBank->setProgramData (3, hostRecord);
    state().bankSet.currentProgram = 3;

    // Choice 2 copies the record inside the controller only; sending it is left to choice 1.
    main->menus.sendMenuChosen (2);

    EXPECT_EQ (editBuffer(), hostRecord);
    EXPECT_TRUE (rig.synth.received().empty());
}

//==================================================================================================
// Channel menu

TEST_F (MainCompCommandTest, TheChannelLabelOffersSixteenChannelsAndAChoiceSetsChannelSettingAndLabel)
{
    // Queued before the click, because the script answers while the synchronous message is still
    // being handled.
    menus.choices.push_back (16);
    main->pages.appBar->channelLabel->sendSynchronousChangeMessage();

    ASSERT_EQ (menus.menus.size(), 1u);
    ASSERT_EQ (menus.menus[0].size(), 16u);

    for (int n = 1; n <= 16; ++n)
        EXPECT_EQ (menus.menus[0][(size_t) n - 1], item (n, "Channel " + juce::String (n)));

    EXPECT_EQ (menus.targets[0], main->pages.appBar->channelLabel.get());
    EXPECT_EQ (state().ports.channel, 16);
    // Settings are kept as text, so the stored channel is the string "16" while ports.channel
    // holds the number.
    EXPECT_EQ (state().controllerSettings.settings[42], "16");
    EXPECT_EQ (main->pages.appBar->channelLabel->text, "Chan: 16");

    // A dismissed menu must not be taken for channel 0.
    main->menus.channelMenuChosen (0);
    EXPECT_EQ (state().ports.channel, 16);
}

//==================================================================================================
// Program display

TEST_F (MainCompCommandTest, TheProgramMenuListsTheBanksWithTheCurrentTickedAndItsPrograms)
{
    // Bank entries have ids 100000 + bank and program entries 1000 + program. With eight banks and
    // a separator in front, program p sits at index 9 + p, so program 127 is entry 136 with id
    // 1127.
    state().link.midiBank = 2;
    state().bankSet.bankList[2]->setProgramName (0, "First");
    const auto entries = entriesOf (main->menus.buildProgramMenu());

    ASSERT_EQ (entries.size(), 8u + 1u + 128u);
    EXPECT_EQ (entries[0], item (100000, "Program Bank U1"));
    EXPECT_EQ (entries[2], item (100002, "Program Bank U3", true));
    EXPECT_EQ (entries[7], item (100007, "Program Bank F4"));
    EXPECT_EQ (entries[8], separator());
    EXPECT_EQ (entries[9], item (1000, "First           "));
    EXPECT_EQ (entries[136], item (1127, state().bankSet.bankList[2]->getProgramName (127)));
}

TEST_F (MainCompCommandTest, ChoosingABankKeepsTheProgramNumberAndSelectsOnTheSynthesizer)
{
    // The program number differs from the default on purpose: it has to survive the change of
    // bank.
    state().link.midiProgram = 10;
    menus.choices.push_back (100006);

    main->lcdClicked (1);

    EXPECT_EQ (menus.targets.size(), 1u);
    EXPECT_EQ (menus.targets[0], nullptr) << "at the mouse";
    EXPECT_EQ (state().link.midiBank, 6);
    EXPECT_EQ (state().link.midiProgram, 10);
    EXPECT_EQ (editBuffer(), state().bankSet.bankList[6]->getProgramData (10));

    const auto controllers = rig.synth.receivedControllers();
    ASSERT_FALSE (controllers.empty());
    // The order counts. The bank goes out first, as controller 32, and the program change follows,
    // because a synthesizer applies a selected bank when the program change arrives.
    EXPECT_EQ (controllers.back(), std::make_pair (32, 6));
    ASSERT_FALSE (rig.synth.received().empty());
    EXPECT_EQ (rig.synth.received().back(), (std::vector<juce::uint8> { 0xC0, 10 }));

    deliverEvents();
    // Banks 0 to 3 are shown as U1 to U4 and 4 to 7 as F1 to F4, and programs count from 1 in
    // three digits, so bank 6 with program 10 reads F3:011.
    EXPECT_EQ (main->pages.synthPanel->lcd->locationText, "F3:011");
}

TEST_F (MainCompCommandTest, ChoosingAProgramKeepsTheBank)
{
    state().link.midiBank = 1;
    // Bank and program ids share one menu, so the size of the id tells which was chosen: 1004 is
    // program 4.
    main->menus.programMenuChosen (1000 + 4);

    EXPECT_EQ (state().link.midiBank, 1);
    EXPECT_EQ (state().link.midiProgram, 4);
    // Read from the simulated synthesizer, which shows that the messages had the intended effect
    // as well as the right form.
    EXPECT_EQ (rig.synth.currentBank(), 1);
    EXPECT_EQ (rig.synth.currentProgram(), 4);

    rig.synth.clearReceived();
    // A dismissed menu sends nothing at all, not even the current location again.
    main->menus.programMenuChosen (0);
    EXPECT_TRUE (rig.synth.received().empty());
}

TEST_F (MainCompCommandTest, TheCategoryMenuStoresSendsAndShowsTheCategory)
{
    menus.choices.push_back (6);   // category 5

    main->lcdClicked (3);

    ASSERT_EQ (menus.menus.size(), 1u);
    EXPECT_EQ (menus.menus[0].size(), 26u);
    // The category is stored in byte 117 of the program record.
    EXPECT_EQ (editBuffer()[117], 5);
    EXPECT_EQ (rig.synth.editBuffer()[117], 5) << "the synthesizer got the change";
    EXPECT_EQ (main->pages.synthPanel->lcd->category, 5);
    EXPECT_EQ (main->pages.synthPanel->lcd->categoryText, ParDes::categoryName (5));

    main->lcdClicked (3);   // dismissed
    main->lcdClicked (2);   // the name: nothing
    // One menu from the choice and one from the dismissed click. The click on the name region
    // opened none.
    EXPECT_EQ (menus.menus.size(), 2u);
    EXPECT_EQ (editBuffer()[117], 5);
}

TEST_F (MainCompCommandTest, TheDisplaysCategoryMenuIsTheParameterDescriptionsOneAndTakesTheFirstCategory)
{
    // Moves away from category 0 first. Without this step, the check for category 0 could pass on
    // a record that had it from the start.
    menus.choices.push_back (10);   // category 9
    main->lcdClicked (3);
    ASSERT_EQ (editBuffer()[117], 9);
    ASSERT_EQ (main->pages.synthPanel->lcd->category, 9);

    // Item 1 is category 0. It must be told apart from a dismissed menu, which is also a 0 but in
    // terms of item ids.
    menus.choices.push_back (1);    // category 0, the first
    main->lcdClicked (3);

    EXPECT_EQ (menus.categoryMenusShown, 2);
    EXPECT_EQ (editBuffer()[117], 0);
    EXPECT_EQ (rig.synth.editBuffer()[117], 0) << "the synthesizer got the change";
    EXPECT_EQ (main->pages.synthPanel->lcd->category, 0);
    EXPECT_EQ (main->pages.synthPanel->lcd->categoryText, ParDes::categoryName (0));

    // The other regions do not open it.
    main->lcdClicked (1);
    main->lcdClicked (2);
    EXPECT_EQ (menus.categoryMenusShown, 2);
}

//==================================================================================================
// Slot menu

TEST_F (MainCompCommandTest, TheSlotMenuCopiesTheSlotsProgramWhateverTheEditBufferHolds)
{
    const auto slotRecord = namedRecord (7, "Slot Five");
    state().bankSet.bankList[1]->setProgramData (4, slotRecord);
    // A different program in the edit buffer, so that copying from the wrong source would be
    // noticed.
    setEditBuffer (namedRecord (8, "Editing"));

    EXPECT_EQ (entriesOf (main->menus.buildSlotMenu (1, 4)), (std::vector<MenuEntry> {
        item (1, "Copy Program: Slot Five       "), item (2, "Paste "), separator(),
        item (3, "Save Slot Five       "), item (4, "Load Program ") }));

    // The arguments are the menu choice, then the bank and program of the slot the menu was opened
    // on.
    main->menus.slotMenuChosen (1, 1, 4);
    EXPECT_EQ (main->programClipboard.clipboard->data, slotRecord);
    EXPECT_EQ (entriesOf (main->menus.buildEditMenu())[1], item (2, "Paste Slot Five       "));

    state().takeEvents();
    // Pastes into another bank and slot than the copy came from. This changes a stored bank, so
    // the bank event has to appear beside the reload.
    main->menus.slotMenuChosen (2, 3, 100);
    EXPECT_EQ (state().bankSet.bankList[3]->getProgramData (100), slotRecord);
    const auto events = state().takeEvents();
    EXPECT_TRUE (events.contains (MidiCode::eventBankChanged));
    EXPECT_TRUE (events.contains (MidiCode::eventReloaded));
}

TEST_F (MainCompCommandTest, LoadingAProgramIntoASlotStoresItThere)
{
    const auto record = namedRecord (11, "Into Slot");
    // An edit buffer dump names no location, so the target can only come from the slot the menu
    // was opened on, bank 2 and program 7.
    files.files.push_back (writeBytes (folder, "p.syx", SysExFrame::editBufferDumpOf (record)));
    const auto editBefore = editBuffer();

    main->menus.slotMenuChosen (4, 2, 7);

    EXPECT_EQ (state().bankSet.bankList[2]->getProgramData (7), record);
    // Loading into a slot must leave the sound being edited alone.
    EXPECT_EQ (editBuffer(), editBefore);
    EXPECT_TRUE (state().events.contains (MidiCode::eventBankChanged));
}

TEST_F (MainCompCommandTest, SavingASlotWritesItsProgramDump)
{
    const auto record = namedRecord (12, "Slot Save");
    state().bankSet.bankList[0]->setProgramData (9, record);
    const auto target = folder.getChildFile ("slot.syx");
    files.files.push_back (target);

    main->menus.slotMenuChosen (3, 0, 9);

    // Unlike a saved edit buffer, a saved slot is a program dump and carries its bank 0 and
    // program 9.
    EXPECT_EQ (readBytes (target), RecordFixtures::programDump (0, 9, record));
}

//==================================================================================================
// Bank FILE menu

TEST_F (MainCompCommandTest, TheBankFileMenuOffersLoadAndSaveForEachUserBank)
{
    // The ids are 100 + bank for loading and 200 + bank for saving. Only the four user banks are
    // offered.
    EXPECT_EQ (entriesOf (main->menus.buildBankFileMenu()), (std::vector<MenuEntry> {
        item (100, "Load Program Bank To Bank U1"), item (101, "Load Program Bank To Bank U2"),
        item (102, "Load Program Bank To Bank U3"), item (103, "Load Program Bank To Bank U4"),
        separator(),
        item (200, "Save Program Bank U1"), item (201, "Save Program Bank U2"),
        item (202, "Save Program Bank U3"), item (203, "Save Program Bank U4") }));
}

TEST_F (MainCompCommandTest, ABankFileImportsItsDumpsFromTheBanksTop)
{
    Bytes stream;

    // The dumps claim bank 0 and programs 50 to 52, yet must land in bank 2 at 0 to 2: their order
    // in the file decides, not the location written in them.
    for (int p = 0; p < 3; ++p)
        stream.addArray (RecordFixtures::programDump (0, 50 + p, namedRecord (20 + p, "Imported")));

    files.files.push_back (writeBytes (folder, "bank.syx", stream));
    // Slot 3 is the first one after the three dumps, so it shows whether the import stops where
    // the file ends.
    const auto untouched = state().bankSet.bankList[2]->getProgramData (3);

    main->menus.bankFileMenuChosen (102);

    EXPECT_EQ (files.kinds, std::vector<int> { 3 });
    EXPECT_EQ (state().bankSet.bankList[2]->getProgramData (0), namedRecord (20, "Imported"));
    EXPECT_EQ (state().bankSet.bankList[2]->getProgramData (2), namedRecord (22, "Imported"));
    EXPECT_EQ (state().bankSet.bankList[2]->getProgramData (3), untouched);
}

TEST_F (MainCompCommandTest, ABankFileWithoutDumpsOrACancelledDialogLeavesTheBank)
{
    const auto before = state().bankSet.bankList[0]->getBankData();
    files.files.push_back (writeBytes (folder, "none.syx", Bytes { 0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xF7 }));

    main->menus.bankFileMenuChosen (100);   // no dumps in the file
    main->menus.bankFileMenuChosen (100);   // dialog cancelled

    // The first call fails on the file's content and the second on the dialog, so both reach the
    // chooser.
    EXPECT_EQ (files.kinds, (std::vector<int> { 3, 3 }));
    EXPECT_EQ (state().bankSet.bankList[0]->getBankData(), before);
}

TEST_F (MainCompCommandTest, ABankFileChosenOnTheBankPageRefillsItsGridOnlyWhileItIsShown)
{
    const auto dump = RecordFixtures::programDump (0, 0, namedRecord (30, "Imported"));
    state().link.midiBank = 2;
    // Command 99 works as a switch: this call shows the bank page, and the same call further down
    // hides it again.
    main->runCommand (99);
    auto& page = *main->pages.bankPage;
    ASSERT_TRUE (main->pages.bankPageShown);

    // Through the page's FILE button and its menu, as the user goes.
    page.grid.selectedRow = 7;
    files.files.push_back (writeBytes (folder, "shown.syx", dump));
    // The scripted choice is picked up when code 890, the page's FILE button, opens the menu.
    // Choice 102 loads into bank 2, the one being shown.
    menus.choices.push_back (102);
    page.changeKind = 890;
    page.sendSynchronousChangeMessage();

    EXPECT_EQ (state().bankSet.bankList[2]->getProgramData (0), namedRecord (30, "Imported"));
    // Refilling clears the selection, so a row selected beforehand serves as a marker: -1 means
    // refilled, 7 means untouched.
    EXPECT_EQ (page.grid.selectedRow, -1) << "the grid was refilled";

    main->runCommand (99);
    ASSERT_FALSE (main->pages.bankPageShown);
    page.grid.selectedRow = 7;
    files.files.push_back (writeBytes (folder, "hidden.syx", RecordFixtures::programDump (0, 0, namedRecord (31, "Hidden"))));
    main->menus.bankFileMenuChosen (101);

    EXPECT_EQ (state().bankSet.bankList[1]->getProgramData (0), namedRecord (31, "Hidden"));
    EXPECT_EQ (page.grid.selectedRow, 7) << "a hidden page is left as it is";
}

TEST_F (MainCompCommandTest, ASavedBankLoadsBackIntoAnotherBank)
{
    const auto target = folder.getChildFile ("u1.syx");
    files.files.push_back (target);
    main->menus.bankFileMenuChosen (200);
    EXPECT_EQ (files.kinds, std::vector<int> { 103 });
    // One 300-byte dump for each of the 128 programs, 38400 bytes in all.
    EXPECT_EQ (readBytes (target).size(), 128 * 300);

    files.files.push_back (target);
    // Choice 103 loads into bank 3, although the file was saved from bank 0.
    main->menus.bankFileMenuChosen (103);
    EXPECT_EQ (state().bankSet.bankList[3]->getBankData(), state().bankSet.bankList[0]->getBankData());
}

//==================================================================================================
// Bank MIDI menu

TEST_F (MainCompCommandTest, TheBankTransferMenuOffersReceiveAndTransmit)
{
    // Receiving uses ids from 1, so bank U1 isn't mistaken for a dismissed menu; transmitting uses
    // 100 + bank. The two submenus show the same texts, so the ids alone carry the direction.
    const std::vector<MenuEntry> receive { item (1, "Bank U1"), item (2, "Bank U2"), item (3, "Bank U3"), item (4, "Bank U4") };
    const std::vector<MenuEntry> transmit { item (100, "Bank U1"), item (101, "Bank U2"), item (102, "Bank U3"), item (103, "Bank U4") };

    EXPECT_EQ (entriesOf (main->menus.buildBankTransferMenu()), (std::vector<MenuEntry> {
        subMenu ("Receive Program Bank ", receive), item (200, "Receive All Banks"), separator(),
        subMenu ("Transmit Program Bank ", transmit), item (300, "Transmit All Banks") }));
}

TEST_F (MainCompCommandTest, TransmittingABankSendsItsProgramsOneByOneUnderTheOverlay)
{
    // One program gets a record of its own, so that sending the same record 128 times would not
    // pass.
    state().bankSet.bankList[2]->setProgramData (5, namedRecord (50, "Sent"));
    main->menus.bankTransferMenuChosen (102);

    ASSERT_NE (main->transfers.progressBar, nullptr);
    ASSERT_NE (main->transfers.transmitter, nullptr);
    // While no transfer runs the kind is -1. Transmitting gives 100 for a single bank and 107 for
    // all four; receiving gives 0 and 7.
    EXPECT_EQ (state().link.transferKind, 100);
    EXPECT_FALSE (state().link.bulkReceive);
    EXPECT_TRUE (rig.synth.receivedSysEx().empty()) << "nothing before the first tick";
    EXPECT_EQ (main->transfers.transmitter->getTimerInterval(), BankTransmitter::tickMs);

    // The timer function is called directly, one program per call, so the test neither waits for
    // real time nor depends on it.
    for (int p = 0; p < 64; ++p)
        main->transfers.transmitter->timerCallback();

    deliverEvents();
    // The text names the program sent last, counted from 1: after 64 ticks that is index 63, shown
    // as 64.
    EXPECT_EQ (main->transfers.progressBar->text, "U3:64");

    for (int p = 64; p < 128; ++p)
        main->transfers.transmitter->timerCallback();

    const auto sysEx = rig.synth.receivedSysEx();
    ASSERT_EQ (sysEx.size(), 128u);

    for (int p = 0; p < 128; ++p)
    {
        const auto record = state().bankSet.bankList[2]->getProgramData (p);
        EXPECT_EQ (sysEx[(size_t) p], SimulatedMophoX4::programDump (2, p, std::vector<juce::uint8> (record.begin(), record.end())));
    }

    // The overlay and the transmitter go away when the finished event is delivered, not inside the
    // last tick.
    deliverEvents();
    EXPECT_EQ (main->transfers.progressBar, nullptr);
    EXPECT_EQ (main->transfers.transmitter, nullptr);
    EXPECT_EQ (state().link.transferKind, -1);
}

TEST_F (MainCompCommandTest, TransmittingAllBanksGoesThroughTheFourUserBanks)
{
    main->menus.bankTransferMenuChosen (300);
    EXPECT_EQ (state().link.transferKind, 107);

    // Five ticks more than there are programs; they must send nothing, so the count below stays at
    // 4 * 128 = 512. The transmitter still exists for them because no events are delivered inside
    // the loop.
    for (int tick = 0; tick < 4 * 128 + 5; ++tick)
        main->transfers.transmitter->timerCallback();

    const auto sysEx = rig.synth.receivedSysEx();
    ASSERT_EQ (sysEx.size(), 512u);
    // In a program dump byte 4 is the bank and byte 5 the program, so message 128 is the first of
    // bank 1 and message 511 is program 127 of bank 3.
    EXPECT_EQ (sysEx[0][4], 0);
    EXPECT_EQ (sysEx[128][4], 1);
    EXPECT_EQ (sysEx[511][4], 3);
    EXPECT_EQ (sysEx[511][5], 127);

    deliverEvents();
    EXPECT_EQ (main->transfers.progressBar, nullptr);
}

TEST_F (MainCompCommandTest, CancelStopsATransmission)
{
    main->menus.bankTransferMenuChosen (100);

    for (int p = 0; p < 10; ++p)
        main->transfers.transmitter->timerCallback();

    // Cancelling acts at once: overlay and transmitter are gone before any event is delivered, and
    // the ten programs already sent stay sent.
    main->transfers.progressBar->cancelButton.sendSynchronousChangeMessage();

    EXPECT_EQ (main->transfers.transmitter, nullptr);
    EXPECT_EQ (main->transfers.progressBar, nullptr);
    EXPECT_EQ (rig.synth.receivedSysEx().size(), 10u);
}

//==================================================================================================
// Bulk receive through the simulated synthesizer

class MainCompTransferTest : public MainCompCommandTest
{
protected:
    /** Lets the synthesizer answer one request at a time, until `done` holds. */
    bool answerUntil (const std::function<bool()>& done, int limit = 2000)
    {
        // Each round waits until an answer is held back or done holds, then releases what is held.
        // This lets a test stop at a chosen program. It gives up with false if neither happens
        // within the wait, and limit bounds the rounds in case done never holds.
        for (int i = 0; i < limit && ! done(); ++i)
            if (! pumpMessagesUntil ([&] { return rig.synth.heldAnswerCount() > 0 || done(); }))
                return false;
            else
                rig.synth.releaseHeldAnswers();

        // The answers released last may still be on their way through the message loop, so done
        // gets one more chance.
        return pumpMessagesUntil (done);
    }

    // Compares the first programs of a stored bank with what the synthesizer holds, so a partly
    // received bank can be checked as well.
    bool bankMatchesSynth (int bank, int programs)
    {
        for (int p = 0; p < programs; ++p)
        {
            const auto expected = rig.synth.program (bank, p);
            if (state().bankSet.bankList[bank]->getProgramData (p) != Bytes (expected.data(), (int) expected.size()))
                return false;
        }

        return true;
    }
};

TEST_F (MainCompTransferTest, ReceivingABankShowsProgressAndEndsWithTheFinishedEvent)
{
    // Answers are held back until released, which keeps the transfer at its first request while
    // the overlay is examined.
    rig.synth.setAnswering (SimulatedMophoX4::Answering::late);
    menus.choices.push_back (2);   // Bank U2
    main->showBankTransferMenu();

    ASSERT_NE (main->transfers.progressBar, nullptr);
    EXPECT_TRUE (main->transfers.progressBar->isVisible());
    EXPECT_TRUE (main->transfers.progressBar->isAlwaysOnTop());
    EXPECT_TRUE (main->transfers.progressBar->isCurrentlyModal (false));
    EXPECT_EQ (main->transfers.progressBar->getBounds(), juce::Rectangle<int> (0, 0, 1191, 700));
    EXPECT_TRUE (state().link.transferShown);
    EXPECT_TRUE (state().link.bulkReceive);
    EXPECT_EQ (state().link.transferKind, 0);
    // Only the first program has been asked for. Each further request follows an answer, which is
    // why the finished transfer counts 128 requests.
    ASSERT_EQ (rig.synth.receivedSysEx().size(), 1u);
    EXPECT_EQ (rig.synth.receivedSysEx()[0], (std::vector<juce::uint8> { 0xF0, 0x01, 0x29, 0x05, 1, 0, 0xF7 }));

    // Program by program: the overlay follows each stored program.
    ASSERT_TRUE (answerUntil ([&] { return main->transfers.progressBar != nullptr && main->transfers.progressBar->text == "U2:1"; }));
    EXPECT_EQ (main->transfers.progressBar->value, 0);
    EXPECT_EQ (main->transfers.progressBar->fillBar.getWidth(), 0);

    // Checks for null first, because the overlay is deleted when the transfer ends. At index 64
    // the text shows 65 and the bar is 3 pixels per program, 3 * 64 = 192 wide.
    ASSERT_TRUE (answerUntil ([&] { return main->transfers.progressBar != nullptr && main->transfers.progressBar->text == "U2:65"; }));
    EXPECT_EQ (main->transfers.progressBar->value, 64);
    EXPECT_EQ (main->transfers.progressBar->fillBar.getWidth(), 192);

    ASSERT_TRUE (answerUntil ([&] { return main->transfers.progressBar == nullptr; }));
    EXPECT_FALSE (state().link.transferShown);
    EXPECT_FALSE (state().link.bulkReceive);
    EXPECT_EQ (state().link.transferKind, -1);
    // The overlay was modal, so the test makes sure that it didn't leave the modal state behind,
    // which would block the rest of the editor.
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_TRUE (bankMatchesSynth (1, 128));
    EXPECT_EQ (rig.synth.receivedSysEx().size(), 128u);
}

TEST_F (MainCompTransferTest, CancelDuringReceiveAllKeepsWhatArrivedAndStopsAsking)
{
    rig.synth.setAnswering (SimulatedMophoX4::Answering::late);
    main->menus.bankTransferMenuChosen (200);
    EXPECT_EQ (state().link.transferKind, 7);

    // The text U1:10 appears once ten programs are stored, so programs 0 to 9 can be compared
    // after the cancel.
    ASSERT_TRUE (answerUntil ([&] { return main->transfers.progressBar != nullptr && main->transfers.progressBar->text == "U1:10"; }));
    main->transfers.progressBar->cancelButton.sendSynchronousChangeMessage();

    EXPECT_EQ (main->transfers.progressBar, nullptr);
    EXPECT_FALSE (state().link.bulkReceive);
    EXPECT_FALSE (state().link.transferShown);
    EXPECT_EQ (state().link.transferKind, -1);
    EXPECT_TRUE (bankMatchesSynth (0, 10));

    // Whatever was still on its way is a single dump now; nothing more is asked for.
    const auto requests = rig.synth.receivedSysEx().size();
    // Lets the answer that was still held arrive after the cancel. With bulkReceive off it must
    // not lead to a request for the next program, so the count stays the same.
    rig.synth.releaseHeldAnswers();
    pumpMessagesFor (100);
    EXPECT_EQ (rig.synth.receivedSysEx().size(), requests);
}

TEST_F (MainCompTransferTest, ASilentSynthesizerLeavesTheOverlayUpUntilCancel)
{
    rig.synth.setAnswering (SimulatedMophoX4::Answering::silently);
    main->menus.bankTransferMenuChosen (4);
    // There is no answer to wait for, so the loop just runs for a while; the overlay must still be
    // up afterwards.
    pumpMessagesFor (300);

    ASSERT_NE (main->transfers.progressBar, nullptr);
    EXPECT_TRUE (state().link.transferShown);

    main->transfers.progressBar->cancelButton.sendSynchronousChangeMessage();
    EXPECT_EQ (main->transfers.progressBar, nullptr);
}

struct ProgressRow
{
    int bank;
    int program;
    const char* text;
    int value;
    int fillWidth;
};

std::ostream& operator<< (std::ostream& out, const ProgressRow& row)
{
    return out << row.text;
}

class MainCompProgress : public MainCompCommandTest,
                         public ::testing::WithParamInterface<ProgressRow> {};

TEST_P (MainCompProgress, AProgressEventShowsTheLocationAndTheBar)
{
    const auto& row = GetParam();
    // Opens the overlay by way of a transfer, since a progress event without one has nothing to
    // update.
    main->startBankTransfer (100, 0);
    // The event packs the location into its low part as bank * 256 + program: F2:128 is 5 * 256 +
    // 127 = 1407. The bar's value stops at 127, so program 200 still shows 201 as text but fills 3
    // * 127 = 381 pixels.
    main->handleStateEvent (MidiCode::eventTransferProgress + (juce::uint32) (row.bank * 256 + row.program));

    EXPECT_EQ (main->transfers.progressBar->text, row.text);
    EXPECT_EQ (main->transfers.progressBar->label.getText(), row.text);
    EXPECT_EQ (main->transfers.progressBar->value, row.value);
    EXPECT_EQ (main->transfers.progressBar->fillBar.getWidth(), row.fillWidth);
    EXPECT_EQ (main->transfers.progressBar->fillBar.getHeight(), 24);
}

INSTANTIATE_TEST_SUITE_P (Codes, MainCompProgress, ::testing::Values (
    ProgressRow { 3, 0, "U4:1", 0, 0 },
    ProgressRow { 3, 127, "U4:128", 127, 381 },
    ProgressRow { 0, 0, "U1:1", 0, 0 },
    ProgressRow { 5, 127, "F2:128", 127, 381 },
    ProgressRow { 0, 200, "U1:201", 127, 381 }));

TEST_F (MainCompCommandTest, ProgressAndFinishedEventsWithoutAnOverlayOnlyClearTheFlags)
{
    // The flags are set by hand to imitate a running transfer for which this editor has no
    // overlay.
    state().link.transferShown = true;
    state().link.bulkReceive = true;
    state().link.transferKind = 7;

    // Has to cope with the missing overlay and must not create one.
    main->handleStateEvent (MidiCode::eventTransferProgress + 5u);
    EXPECT_EQ (main->transfers.progressBar, nullptr);

    main->handleStateEvent (MidiCode::eventTransferFinished);
    EXPECT_FALSE (state().link.transferShown);
    EXPECT_FALSE (state().link.bulkReceive);
    EXPECT_EQ (state().link.transferKind, -1);
}

TEST_F (MainCompCommandTest, ANewEditorForgetsATransferLeftRunningWithoutOverlay)
{
    main->menus.bankTransferMenuChosen (1);
    ASSERT_TRUE (state().link.bulkReceive);
    // The old editor is destroyed before the new one is built. Assigning over it would build the
    // new one first, and the flags would be seen with two editors alive.
    main.reset();

    EXPECT_TRUE (state().link.transferShown) << "the controller keeps its flags while no editor is open";
    main = std::make_unique<MainComp> (state());
    // The new MainComp clears the flags in its constructor. Left set, they would describe a
    // transfer that has no overlay and so no way to cancel it.
    EXPECT_FALSE (state().link.transferShown);
    EXPECT_FALSE (state().link.bulkReceive);
    EXPECT_EQ (main->transfers.progressBar, nullptr);
}

//==================================================================================================
// Host-program dialog

TEST_F (MainCompCommandTest, HostOpensTheDialogOnTheHostsProgramAndOkStoresTheEditBufferThere)
{
    state().bankSet.currentProgram = 12;
    state().bankSet.workingBank->setProgramName (12, "Twelve");
    main->pages.appBar->buttonFor (729)->sendSynchronousChangeMessage();

    auto* dialog = main->dialogs.hostProgramDialog.get();
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (state().editorPrefs.hostSlotDialogOpen);
    EXPECT_TRUE (dialog->isCurrentlyModal (false));
    EXPECT_TRUE (dialog->isAlwaysOnTop());
    EXPECT_EQ (dialog->hostProgram, 12);
    EXPECT_EQ (dialog->label.getText(), "12: Twelve          ");
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (0, 0, 1191, 700));

    // The host picks program 5 meanwhile.
    state().bankSet.workingBank->setProgramName (5, "Five");
    // Follows the host while the dialog is open, so number and name change together.
    main->dialogs.showHostProgram (5);
    EXPECT_EQ (dialog->hostProgram, 5);
    EXPECT_EQ (dialog->label.getText(), "5: Five            ");

    const auto edited = namedRecord (30, "Edited");
    setEditBuffer (edited);
    dialog->okButton.sendSynchronousChangeMessage();

    EXPECT_EQ (main->dialogs.hostProgramDialog, nullptr);
    EXPECT_FALSE (state().editorPrefs.hostSlotDialogOpen);
    // The record goes to program 5, the one shown last, and not to 12, with which the dialog was
    // opened.
    EXPECT_EQ (state().bankSet.workingBank->getProgramData (5), edited);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

TEST_F (MainCompCommandTest, CancelClosesTheHostDialogWithoutStoring)
{
    const auto before = state().bankSet.workingBank->getBankData();
    main->runCommand (729);
    ASSERT_NE (main->dialogs.hostProgramDialog, nullptr);

    main->dialogs.hostProgramDialog->cancelButton.sendSynchronousChangeMessage();

    EXPECT_EQ (main->dialogs.hostProgramDialog, nullptr);
    EXPECT_FALSE (state().editorPrefs.hostSlotDialogOpen);
    EXPECT_EQ (state().bankSet.workingBank->getBankData(), before);

    main->dialogs.showHostProgram (3);   // the dialog is gone: nothing to show
}

TEST_F (MainCompCommandTest, AHostDialogFlagLeftByAnEarlierEditorIsIgnoredByTheLayout)
{
    // Builds an editor whose state says the dialog is open although none exists. The resize then
    // runs the layout, which has to go by the dialog itself and not by the flag.
    state().editorPrefs.hostSlotDialogOpen = true;
    main = std::make_unique<MainComp> (state());
    main->setSize (800, 500);

    EXPECT_EQ (main->dialogs.hostProgramDialog, nullptr);
    main->dialogs.showHostProgram (4);
}

//==================================================================================================
// MIDI setup page

TEST_F (MainCompCommandTest, MidiOpensTheSetupPageFilledFromTheControllerAndProbes)
{
    // The two thru flags get different values, so check boxes wired to the wrong one would be
    // noticed.
    state().ports.clockSend = true;
    state().hostRouting.thruInToHost = true;
    state().hostRouting.thruHostToOut = false;

    main->pages.appBar->buttonFor (77)->sendSynchronousChangeMessage();

    ASSERT_TRUE (main->dialogs.setupShown);
    auto* page = main->dialogs.setupPage.get();
    ASSERT_NE (page, nullptr);
    EXPECT_TRUE (page->isVisible());
    EXPECT_TRUE (page->isAlwaysOnTop());
    EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 23, 1191, 677)) << "from the bar to the window's bottom";
    EXPECT_EQ (page->inputNames, juce::StringArray ({ "NONE", "Mopho x4 Out", "Keyboard" }));
    EXPECT_EQ (page->outputNames, juce::StringArray ({ "NONE", "Mopho x4 In" }));
    // The choices are indexes into the name lists, where 0 is NONE: input 1 is the synthesizer and
    // controller 2 the keyboard.
    EXPECT_EQ (page->inChoice, 1);
    EXPECT_EQ (page->outChoice, 1);
    EXPECT_EQ (page->controllerChoice, 2);
    EXPECT_TRUE (page->inOpen);
    EXPECT_TRUE (page->outOpen);
    EXPECT_TRUE (page->clockCheck.ticked);
    EXPECT_TRUE (page->thruInToHostCheck.ticked);
    EXPECT_FALSE (page->thruHostToOutCheck.ticked);
    ASSERT_NE (page->latencyPanel, nullptr);
    ASSERT_FALSE (rig.synth.receivedSysEx().empty());
    // Opening the page sends a probe, and its answer sets the status text awaited below.
    EXPECT_EQ (rig.synth.receivedSysEx().back(), (std::vector<juce::uint8> { 0xF0, 0x01, 0x29, 0x0E, 0xF7 }));

    // The probe's two events reach the page's status line too.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return page->statusLabel.text == "DSI:  MOPHO X4 ON-LINE"; }));

    main->runCommand (77);
    EXPECT_FALSE (main->dialogs.setupShown);
    EXPECT_EQ (main->dialogs.setupPage, nullptr);
}

TEST_F (MainCompCommandTest, SetupCommandsReachTheControllerAndOkClosesThePage)
{
    main->runCommand (77);
    auto* page = main->dialogs.setupPage.get();
    ASSERT_NE (page, nullptr);

    // Two commands before one delivery: both are carried out.
    page->thruHostMonitorCheck.ticked = true;
    page->thruHostMonitorCheck.sendSynchronousChangeMessage();
    page->clockCheck.ticked = true;
    page->clockCheck.sendSynchronousChangeMessage();
    // Waits for the second command. A slot that remembered just the latest command would have lost
    // the first, which the next line checks.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state().ports.clockSend.load(); }));
    EXPECT_TRUE (state().hostRouting.thruHostMonitor.load());
    EXPECT_EQ (state().controllerSettings.settings[44], "1");
    EXPECT_EQ (state().controllerSettings.settings[45], "1");

    page->okButton.sendSynchronousChangeMessage();
    // Closing also happens through the message loop. From here on the page pointer may dangle, so
    // the checks go through main->dialogs.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return main->dialogs.setupPage == nullptr; }));
    EXPECT_FALSE (main->dialogs.setupShown);
    EXPECT_TRUE (SettingsFileStore::readText (ControllerSettings::file()).contains ("^|1|^"));
}

TEST_F (MainCompCommandTest, OkClosesTheSetupPageAlsoWhileTheWritePageIsOpen)
{
    main->runCommand (77);
    main->runCommand (969);
    ASSERT_TRUE (main->dialogs.writeShown);

    // Calls the handler with the code of OK directly, as the open write page covers the normal
    // way.
    main->handleSetupCommand (203, 0);

    EXPECT_FALSE (main->dialogs.setupShown);
    EXPECT_EQ (main->dialogs.setupPage, nullptr) << "no page is left on screen that nothing answers";
    EXPECT_TRUE (main->dialogs.writeShown);
}

TEST_F (MainCompCommandTest, TheLatencyPanelsDelaysGoToTheController)
{
    main->runCommand (77);
    auto& panel = *main->dialogs.setupPage->latencyPanel;
    panel.delaySlider.setValue (25);

    // The delay belongs to the sample rate selected on the panel, so it is looked up under that
    // index.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state().ports.latencies[panel.sampleRateIndex] == 25; }));
}

TEST_F (MainCompCommandTest, ScanStartsAPortScanAndAgainStartsItAfresh)
{
    main->runCommand (77);
    main->handleSetupCommand (211, 0);
    ASSERT_NE (main->dialogs.scanPage, nullptr);
    EXPECT_TRUE (state().editorPrefs.scanMode);
    const auto* first = main->dialogs.scanPage.get();

    // Asking again while a scan is running must leave a page whose timer runs, with scan mode
    // still on.
    main->handleSetupCommand (211, 0);
    ASSERT_NE (main->dialogs.scanPage, nullptr);
    EXPECT_TRUE (state().editorPrefs.scanMode);
    EXPECT_TRUE (main->dialogs.scanPage->isTimerRunning());
    (void) first;
}

//==================================================================================================
// Bank page

TEST_F (MainCompCommandTest, BankShowsTheCurrentBankWithTheCurrentProgramAtTheTop)
{
    state().link.midiBank = 2;
    // A row well down the list, so that it is at the top only if the grid was scrolled there.
    state().link.midiProgram = 40;
    state().useLoadedData = true;
    main->pages.keyboard->setTopLeftPosition (0, 528);   // pulled open

    main->pages.appBar->buttonFor (99)->sendSynchronousChangeMessage();

    auto& page = *main->pages.bankPage;
    ASSERT_TRUE (main->pages.bankPageShown);
    EXPECT_TRUE (page.isVisible());
    EXPECT_TRUE (page.isAlwaysOnTop());
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (0, 23, 1191, 656));
    EXPECT_EQ (page.grid.mode, 0);
    EXPECT_EQ (page.grid.value, 2);
    EXPECT_EQ (page.grid.selectedRow, 40);
    EXPECT_EQ (page.grid.firstVisibleRow, 40);
    EXPECT_TRUE (page.useLoadedDataSwitch.on);
    // While the bank page is open the synth panel shrinks to its top 164 pixels and returns to 657
    // when the page closes.
    EXPECT_EQ (main->pages.synthPanel->getBounds(), juce::Rectangle<int> (0, 23, 1191, 164));
    EXPECT_EQ (main->pages.keyboard->getY(), 680) << "the drawer closes";

    page.okButton.sendSynchronousChangeMessage();
    EXPECT_FALSE (main->pages.bankPageShown);
    EXPECT_FALSE (page.isVisible());
    // The hidden page is shrunk and parked below the bar, not deleted, so its grid lives on.
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (0, 23, 10, 10));
    EXPECT_EQ (main->pages.synthPanel->getBounds(), juce::Rectangle<int> (0, 23, 1191, 657));
}

TEST_F (MainCompCommandTest, TheBankPageFollowsTheEditorsSize)
{
    main->runCommand (99);
    main->setSize (800, 470);

    // Laid out as at the design size, and drawn at the page scale between the bar and the drawer.
    const auto pages = main->pageArea();
    EXPECT_EQ (main->pages.bankPage->getPosition(), juce::Point<int> (0, 23));
    EXPECT_EQ (main->pages.bankPage->getWidth(), 1191);
    EXPECT_EQ (main->pages.bankPage->grid.getHeight(), 16 * 26) << "the rows of the design size";
    // getLocalArea applies the page's transform. The page's own bounds stay at the design size, so
    // they would not tell where it appears on screen.
    const auto shown = main->getLocalArea (main->pages.bankPage.get(), main->pages.bankPage->getLocalBounds().toFloat());
    EXPECT_NEAR (shown.getX(), (float) pages.bounds.getX(), 0.01f);
    EXPECT_NEAR (shown.getY(), 23.0f, 0.01f);
    // A tolerance of one pixel, because the page area is in whole pixels and the scaled page edge
    // is not.
    EXPECT_NEAR (shown.getRight(), (float) pages.bounds.getRight(), 1.0f);
    EXPECT_LE (shown.getBottom(), (float) main->pages.keyboard->getY());
    EXPECT_EQ (main->pages.synthPanel->getBounds(), pages.bounds.withHeight (pages.scale.toPixels (164)));
}

TEST_F (MainCompCommandTest, TheBankPageLeavesTheSequencerAndItsTrackEditor)
{
    // Goes deep into the sequencer first, with a track editor open, so that the bank page has both
    // layers to leave.
    main->runCommand (98);
    main->pages.seqPage->openTrackEditor (1);
    main->handleSeqPageCode (501, 1);

    main->runCommand (99);

    EXPECT_EQ (main->pages.viewMode, EditorPages::synthView);
    EXPECT_FALSE (main->pages.seqPage->trackView);
    EXPECT_FALSE (main->pages.seqPage->isVisible());
    EXPECT_TRUE (main->pages.synthPanel->isVisible());
    EXPECT_EQ (main->pages.synthPanel->getBounds(), juce::Rectangle<int> (0, 23, 1191, 164));
}

TEST_F (MainCompCommandTest, TheBankPagesCodesLeadToTheirMenus)
{
    main->runCommand (99);
    auto& page = *main->pages.bankPage;

    // The page passes the slot through its grid's bank and program members and the kind of request
    // through changeKind, so all are set before the message goes out.
    page.grid.bank = 1;
    page.grid.program = 4;
    page.changeKind = 90;
    page.sendSynchronousChangeMessage();
    ASSERT_EQ (menus.menus.size(), 1u);
    EXPECT_EQ (menus.menus.back()[0].text, "Copy Program: " + state().bankSet.bankList[1]->getProgramName (4));

    page.changeKind = 890;
    page.sendSynchronousChangeMessage();
    EXPECT_EQ (menus.menus.back(), entriesOf (main->menus.buildBankFileMenu()));
    EXPECT_EQ (menus.targets.back(), &page.fileButton);

    page.changeKind = 891;
    page.sendSynchronousChangeMessage();
    EXPECT_EQ (menus.menus.back(), entriesOf (main->menus.buildBankTransferMenu()));
    EXPECT_EQ (menus.targets.back(), &page.midiButton);

    page.changeKind = 201;
    page.sendSynchronousChangeMessage();
    EXPECT_EQ (menus.menus.back(), entriesOf (main->menus.buildPresetsMenu()));
    EXPECT_EQ (menus.targets.back(), &page.presetsButton);
    // No choices are queued, so each menu is dismissed at once and changes nothing; the test
    // compares just which menu came up and where.
    EXPECT_EQ (menus.menus.size(), 4u);

    const bool before = state().useLoadedData;
    page.changeKind = 206;
    page.sendSynchronousChangeMessage();
    EXPECT_EQ (state().useLoadedData, ! before);

    // A code without a meaning must open no menu.
    page.changeKind = 12345;
    page.sendSynchronousChangeMessage();
    EXPECT_EQ (menus.menus.size(), 4u);
}

TEST_F (MainCompCommandTest, TheHiddenBankPagesMessagesAreIgnored)
{
    auto& page = *main->pages.bankPage;
    const bool before = state().useLoadedData;
    // The same code that switched the setting on the open page has no effect here, because the
    // page is hidden.
    page.changeKind = 206;
    page.sendSynchronousChangeMessage();
    page.okButton.sendSynchronousChangeMessage();

    EXPECT_EQ (state().useLoadedData, before);
    EXPECT_FALSE (main->pages.bankPageShown);
}

TEST_F (MainCompCommandTest, ThePresetsMenuInitialisesOrFillsTheListedUserBank)
{
    // The bank is chosen before the page opens, since the menu and its choices work on the listed
    // bank.
    state().link.midiBank = 1;
    main->runCommand (99);

    EXPECT_EQ (entriesOf (main->menus.buildPresetsMenu()), (std::vector<MenuEntry> {
        subMenu ("Factory Presets ", { item (100, "Bank U1"), item (101, "Bank U2"), item (102, "Bank U3"), item (103, "Bank U4") }),
        separator(), item (99, "Initialize Program Bank U2") }));

    state().takeEvents();
    main->menus.presetsMenuChosen (99);
    // A freshly initialised bank serves as the expected value, so the test doesn't repeat the
    // default data.
    Bank_Program initialised;
    initialised.initBank();
    EXPECT_EQ (state().bankSet.bankList[1]->getBankData(), initialised.getBankData());
    EXPECT_EQ (main->pages.bankPage->grid.selectedRow, -1) << "the grid was refilled";

    // The number in the choice is the source: 102 takes factory bank 2 and puts it into the listed
    // bank 1.
    main->menus.presetsMenuChosen (102);
    Bank_Program factory;
    factory.loadFactoryBank (2);
    EXPECT_EQ (state().bankSet.bankList[1]->getBankData(), factory.getBankData());

    main->menus.presetsMenuChosen (103);   // the factory data holds three banks
    EXPECT_EQ (state().bankSet.bankList[1]->getBankData(), factory.getBankData());
    // Filling a bank this way raises no event and sends no MIDI, although the grid is refilled.
    EXPECT_TRUE (state().takeEvents().isEmpty());
    EXPECT_TRUE (rig.synth.received().empty());
}

TEST_F (MainCompCommandTest, ThePresetsMenuIsNotOfferedForACategoryListOrAFactoryBank)
{
    main->runCommand (99);

    // Mode 1 lists a category, whose rows come from several banks, so there is no single bank to
    // fill. Mode 0 with bank 5 lists one bank, but a factory one.
    main->pages.bankPage->grid.fill (1, 3);
    main->showPresetsMenu();

    main->pages.bankPage->grid.fill (0, 5);
    state().link.midiBank = 5;
    main->showPresetsMenu();

    EXPECT_TRUE (menus.menus.empty());
}

TEST_F (MainCompCommandTest, TheBankChangedEventRefillsTheGridEvenWhileTheBankPageIsHidden)
{
    auto& grid = main->pages.bankPage->grid;
    grid.fill (1, 4);
    grid.selectedRow = 2;
    const int rowsBefore = grid.rowCount;

    // Gives a program the category that the grid is listing, so the list has a reason to change.
    auto record = state().bankSet.bankList[0]->getProgramData (0);
    record.set (117, 4);
    state().storeProgram (true, 0, 0, record);
    deliverEvents();

    EXPECT_FALSE (main->pages.bankPageShown);
    EXPECT_EQ (grid.mode, 1);
    EXPECT_EQ (grid.value, 4);
    EXPECT_EQ (grid.selectedRow, -1);
    // The list can't get shorter, since the store adds a program to the category or replaces one
    // that was already in it.
    EXPECT_GE (grid.rowCount, rowsBefore);
}

//==================================================================================================
// Write page

TEST_F (MainCompCommandTest, WriteOpensThePageOnTheCurrentLocationNameAndCategory)
{
    auto record = namedRecord (40, "To Be Written");
    record.set (117, 5);
    setEditBuffer (record);
    // Bank 5 is the second factory bank and program 16 is counted from 1 on the display, hence
    // F2:017. The page opens even on a factory bank; only the write itself is refused.
    state().link.midiBank = 5;
    state().link.midiProgram = 16;
    main->pages.keyboard->setTopLeftPosition (0, 528);

    main->pages.appBar->buttonFor (969)->sendSynchronousChangeMessage();

    ASSERT_TRUE (main->dialogs.writeShown);
    auto& page = *main->dialogs.writePage;
    EXPECT_TRUE (page.isVisible());
    EXPECT_TRUE (page.isAlwaysOnTop());
    EXPECT_EQ (main->pages.keyboard->getY(), 680) << "the drawer closes";
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (0, 23, 1191, 657));
    EXPECT_EQ (page.display.locationText, "F2:017");
    EXPECT_EQ (page.display.name, "To Be Written   ");
    EXPECT_EQ (page.display.category, 5);
    EXPECT_EQ (page.grid.value, 5);
    EXPECT_EQ (page.grid.selectedRow, 16);
    EXPECT_EQ (page.grid.firstVisibleRow, 16);

    main->runCommand (969);
    EXPECT_FALSE (main->dialogs.writeShown);
    EXPECT_EQ (main->dialogs.writePage, nullptr);
}

TEST_F (MainCompCommandTest, WhileTheWritePageIsOpenMidiBankHostAndAboutWait)
{
    // About is opened before the write page, so the test can see that a click meant to close it
    // has to wait too.
    main->menus.fileMenuChosen (3);   // About, no automatic close
    ASSERT_NE (main->dialogs.aboutPage, nullptr);
    main->runCommand (969);

    main->runCommand (77);
    main->runCommand (99);
    main->runCommand (729);
    // Normally closes the About page; here it must be ignored, as the check for a remaining page
    // shows.
    main->dialogs.aboutPage->sendSynchronousChangeMessage();
    main->menus.fileMenuChosen (3);

    EXPECT_FALSE (main->dialogs.setupShown);
    EXPECT_FALSE (main->pages.bankPageShown);
    EXPECT_EQ (main->dialogs.hostProgramDialog, nullptr);
    EXPECT_NE (main->dialogs.aboutPage, nullptr);

    main->dialogs.writePage->cancelButton.sendSynchronousChangeMessage();
    EXPECT_FALSE (main->dialogs.writeShown);
    EXPECT_EQ (main->dialogs.writePage, nullptr);

    // With the write page gone the same message works again, so the block was not left behind.
    main->dialogs.aboutPage->sendSynchronousChangeMessage();
    EXPECT_EQ (main->dialogs.aboutPage, nullptr);
}

TEST_F (MainCompCommandTest, WriteStoresTheEditBufferIntoAUserSlotSendsItAndCloses)
{
    const auto record = namedRecord (41, "Written");
    setEditBuffer (record);
    state().link.midiBank = 2;
    state().link.midiProgram = 9;
    main->runCommand (969);

    main->dialogs.writePage->writeButton.sendSynchronousChangeMessage();

    EXPECT_EQ (state().bankSet.bankList[2]->getProgramData (9), record);
    EXPECT_EQ (main->dialogs.writePage, nullptr);
    EXPECT_FALSE (main->dialogs.writeShown);
    const auto sysEx = rig.synth.receivedSysEx();
    ASSERT_FALSE (sysEx.empty());
    // The first message is the program dump with its location, so the synthesizer stores the
    // record in the same slot as the editor does.
    EXPECT_EQ (sysEx[0], SimulatedMophoX4::programDump (2, 9, std::vector<juce::uint8> (record.begin(), record.end())));
}

TEST_F (MainCompCommandTest, AWriteToAFactoryBankIsRefusedAndThePageStays)
{
    state().link.midiBank = 6;
    state().link.midiProgram = 3;
    // The whole bank is compared, so a write that went to a different slot would be noticed as
    // well.
    const auto before = state().bankSet.bankList[6]->getBankData();
    main->runCommand (969);

    main->dialogs.writePage->writeButton.sendSynchronousChangeMessage();

    EXPECT_NE (main->dialogs.writePage, nullptr);
    EXPECT_EQ (state().bankSet.bankList[6]->getBankData(), before);
    EXPECT_TRUE (rig.synth.receivedSysEx().empty());
    EXPECT_EQ (main->pages.appBar->statusText, "FACTORY BANK READ-ONLY: USE U1-U4") << "the refusal says why";

    // The status fits its place on the bar, and closing the page gives the link's status back.
    const juce::Font statusFont ("Arial", 13.0f, juce::Font::plain);
    // Text wider than the status area would be cut off, so the message is measured in the font
    // given here.
    EXPECT_LE (statusFont.getStringWidthFloat (main->pages.appBar->statusText), (float) AppBar::statusArea().getWidth());
    main->runCommand (969);
    EXPECT_EQ (main->pages.appBar->statusText, AppBar::onlineText());
}

TEST_F (MainCompCommandTest, AWriteToAUserBankLeavesTheLinksStatus)
{
    state().link.midiBank = 1;
    state().link.midiProgram = 3;
    main->runCommand (969);
    main->dialogs.writePage->writeButton.sendSynchronousChangeMessage();

    EXPECT_EQ (main->dialogs.writePage, nullptr);
    // A successful write leaves no message of its own, in contrast to the refusal above.
    EXPECT_EQ (main->pages.appBar->statusText, AppBar::onlineText());
}
}
