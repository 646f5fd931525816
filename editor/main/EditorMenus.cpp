/*
 * Builds the editor's popup menus from the controller's current banks, programs and names, and
 * turns a chosen item id into work for the program files, the clipboard, the synthesizer
 * transfers, the dialogs or the pages. A show function builds a fresh menu and gives it to
 * presentMenu with a lambda that later calls the matching chooser; the category menu has a
 * presenter of its own but ends in a chooser too. Since the choice arrives after the show function
 * has returned, bank and program numbers are checked again against the state of that moment. Id 0,
 * a dismissed menu, matches no item and changes nothing.
 */
#include "EditorMenus.h"

#include "AppBar.h"
#include "EditorDialogs.h"
#include "EditorPages.h"
#include "ProgramClipboard.h"
#include "ProgramFiles.h"
#include "SynthTransfers.h"
#include "core/controller/MidiCntrState.h"
#include "core/files/SettingsEntry.h"
#include "core/model/Bank_Program.h"
#include "core/model/DSI_Program.h"
#include "core/model/ParDes.h"
#include "editor/controls/GuardedMenu.h"

namespace
{
// Menu item ids.
constexpr int fileLoadItem = 1;
constexpr int fileSaveItem = 2;
constexpr int fileAboutItem = 3;
// Shared by the EDIT menu and the slot menu, which adds its own items from 3 on. Ids need to be
// unique only within one menu, so the small numbers recur from menu to menu, but 0 stays reserved
// for a dismissed menu.
constexpr int copyItem = 1;
constexpr int pasteItem = 2;
constexpr int slotSaveItem = 3;
constexpr int slotLoadItem = 4;
constexpr int sendCurrentItem = 1;
constexpr int sendHostProgramItem = 2;
// Banks sit far above the programs because the bank list has no fixed length here: bank 2 is item
// 100002 and program 5 is item 1005. The program ids have to stay below 100000.
constexpr int programMenuBankBase = 100000;
constexpr int programMenuProgramBase = 1000;
constexpr int bankLoadBase = 100;
constexpr int bankSaveBase = 200;
// Receive ids run from 1 and transmit ids from 100, with the two "all banks" items at 200 and 300.
// With more than 99 user banks the receive range would run into the transmit range.
constexpr int receiveBankBase = 1;
constexpr int receiveAllItem = 200;
constexpr int transmitBankBase = 100;
constexpr int transmitAllItem = 300;
constexpr int initialiseBankItem = 99;
constexpr int factoryPresetBase = 100;
}

EditorMenus::EditorMenus (juce::Component& root, MidiCntrState& controller, EditorPages& editorPages,
                          EditorDialogs& editorDialogs, SynthTransfers& synthTransfers,
                          ProgramClipboard& clipboard, ProgramFiles& programFiles, BankFileLoader bankFileLoader)
    : menuPresenter ([&root] (const juce::PopupMenu& menu, juce::Component* target, MenuChoice chosen)
      {
          // The parameter `root` is used here and not the member `owner`, because the two
          // presenters are declared before `owner` and so are initialised first. The component
          // must outlive this object.
          GuardedMenu::show (menu, root, target, std::move (chosen));
      }),
      categoryMenu ([&root] (std::function<void (int category)> chosen)
      {
          ParDes::showCategoryMenu (root, std::move (chosen));
      }),
      owner (root),
      state (controller),
      pages (editorPages),
      dialogs (editorDialogs),
      transfers (synthTransfers),
      programClipboard (clipboard),
      files (programFiles),
      loadBankFile (std::move (bankFileLoader))
{
}

void EditorMenus::presentMenu (const juce::PopupMenu& menu, juce::Component* target, MenuChoice chosen)
{
    // The guard is put on before the presenter is called, so a substituted presenter gets a
    // guarded choice as well.
    menuPresenter (menu, target, GuardedMenu::guard (owner, std::move (chosen)));
}

juce::PopupMenu EditorMenus::buildFileMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (fileLoadItem, "Load Single Program");
    // The name is read while the menu is being built, which is why the menu is built anew for
    // every showing and not kept.
    menu.addItem (fileSaveItem, "Save " + state.bankSet.workingBank->getEditBufferName());
    menu.addSeparator();
    menu.addItem (fileAboutItem, "About");
    return menu;
}

// Load and save both work on the edit buffer. The flag false and the zero bank and program go with
// it when storing, and bank -1 when saving, where the slot menu passes true or a real bank index.
// The about item toggles its page, but does nothing while the write page is open.
void EditorMenus::fileMenuChosen (int itemId)
{
    if (itemId == fileLoadItem)
    {
        files.readProgramFile ([this] (const juce::Array<juce::uint8>& record) { state.storeProgram (false, 0, 0, record); });
    }
    else if (itemId == fileSaveItem)
    {
        files.saveProgramFile (-1, 0, state.bankSet.workingBank->getEditBuffer());
    }
    else if (itemId == fileAboutItem && ! dialogs.writeOpen())
    {
        dialogs.setAboutVisible (! dialogs.aboutOpen(), 0);
    }
}

void EditorMenus::showFileMenu()
{
    presentMenu (buildFileMenu(), pages.barButton (AppBar::fileCommand), [this] (int itemId) { fileMenuChosen (itemId); });
}

juce::PopupMenu EditorMenus::buildEditMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (copyItem, "Copy Program: " + state.bankSet.workingBank->getEditBufferName());
    menu.addItem (pasteItem, programClipboard.pasteItemText());
    return menu;
}

void EditorMenus::editMenuChosen (int itemId)
{
    if (itemId == copyItem)
        programClipboard.copyProgram();
    else if (itemId == pasteItem)
        programClipboard.pasteProgram (false, 0, 0);
}

void EditorMenus::showEditMenu()
{
    presentMenu (buildEditMenu(), pages.barButton (AppBar::editCommand), [this] (int itemId) { editMenuChosen (itemId); });
}

juce::PopupMenu EditorMenus::buildSendMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (sendCurrentItem, "Current Preset: " + state.bankSet.workingBank->getEditBufferName());
    menu.addItem (sendHostProgramItem, "FX Bank Preset: " + state.bankSet.workingBank->getProgramName (state.bankSet.currentProgram));
    return menu;
}

void EditorMenus::sendMenuChosen (int itemId)
{
    if (itemId == sendCurrentItem)
    {
        // The current preset is reposted through the clipboard before the transfer sends it. The
        // other item starts no transfer from here and leaves the whole job to the controller.
        programClipboard.repostEditBuffer();
        transfers.sendEditBuffer();
    }
    else if (itemId == sendHostProgramItem)
    {
        state.loadHostProgram();
    }
}

void EditorMenus::showSendMenu()
{
    presentMenu (buildSendMenu(), pages.barButton (AppBar::sendCommand), [this] (int itemId) { sendMenuChosen (itemId); });
}

juce::PopupMenu EditorMenus::buildChannelMenu() const
{
    juce::PopupMenu menu;

    // The item ids are the channel numbers themselves, 1 to 16, so no base is needed and 0 stays
    // free for a dismissed menu.
    for (int n = 1; n <= 16; ++n)
        menu.addItem (n, "Channel " + juce::String (n));

    return menu;
}

void EditorMenus::channelMenuChosen (int itemId)
{
    // Without this test a dismissed menu would store channel 0.
    if (itemId < 1 || itemId > 16)
        return;

    // The channel is kept in three places that must agree: the ports in use now, the settings
    // entry as text, and the label on the bar.
    state.ports.channel = itemId;
    state.controllerSettings.settings.set (SettingsEntry::channel, juce::String (itemId));
    pages.setChannelLabel (itemId);
}

void EditorMenus::showChannelMenu()
{
    presentMenu (buildChannelMenu(), pages.channelLabelComponent(), [this] (int itemId) { channelMenuChosen (itemId); });
}

juce::PopupMenu EditorMenus::buildProgramMenu() const
{
    juce::PopupMenu menu;

    // Only the bank currently linked carries a tick; the programs listed below it belong to that
    // same bank.
    for (int i = 0; i < state.bankSet.bankList.size(); ++i)
        menu.addItem (programMenuBankBase + i, state.bankSet.bankList[i]->bankName, true, i == state.link.midiBank);

    menu.addSeparator();

    const auto* bank = state.bankSet.bankList[state.link.midiBank];

    // A missing bank still gives a full set of items with empty names, so the item ids keep their
    // meaning.
    for (int p = 0; p < Bank_Program::programCount; ++p)
        menu.addItem (programMenuProgramBase + p, bank != nullptr ? bank->getProgramName (p) : juce::String());

    return menu;
}

// A bank choice keeps the current program number and a program choice keeps the current bank. With
// bank 1 and program 7 linked, item 100003 selects bank 3, program 7, and item 1012 then selects
// bank 3, program 12. Any other id returns early, so that dismissing the menu does not select the
// same program again.
void EditorMenus::programMenuChosen (int itemId)
{
    if (itemId >= programMenuBankBase && itemId < programMenuBankBase + state.bankSet.bankList.size())
        state.link.midiBank = itemId - programMenuBankBase;
    else if (itemId >= programMenuProgramBase && itemId < programMenuProgramBase + Bank_Program::programCount)
        state.link.midiProgram = itemId - programMenuProgramBase;
    else
        return;

    state.selectProgram (state.link.midiBank, state.link.midiProgram, true);
}

void EditorMenus::showProgramMenu()
{
    presentMenu (buildProgramMenu(), nullptr, [this] (int itemId) { programMenuChosen (itemId); });
}

juce::PopupMenu EditorMenus::buildSlotMenu (int bank, int program) const
{
    const auto* slotBank = state.bankSet.bankList[bank];
    const auto name = slotBank != nullptr ? slotBank->getProgramName (program) : juce::String();

    juce::PopupMenu menu;
    menu.addItem (copyItem, "Copy Program: " + name);
    menu.addItem (pasteItem, programClipboard.pasteItemText());
    menu.addSeparator();
    menu.addItem (slotSaveItem, "Save " + name);
    menu.addItem (slotLoadItem, "Load Program ");
    return menu;
}

void EditorMenus::slotMenuChosen (int itemId, int bank, int program)
{
    auto* slotBank = state.bankSet.bankList[bank];

    // Tested before any item is carried out, as the numbers were captured when the menu opened and
    // slotBank is used below. The valid program numbers are 0 to programCount - 1.
    if (slotBank == nullptr || ! juce::isPositiveAndBelow (program, Bank_Program::programCount))
        return;

    if (itemId == copyItem)
    {
        programClipboard.copySlot (bank, program);
    }
    else if (itemId == pasteItem)
    {
        programClipboard.pasteProgram (true, bank, program);
    }
    else if (itemId == slotSaveItem)
    {
        files.saveProgramFile (bank, program, slotBank->getProgramData (program));
    }
    else if (itemId == slotLoadItem)
    {
        files.readProgramFile ([this, bank, program] (const juce::Array<juce::uint8>& record)
        {
            // Looked up again: the bank list may have changed while the dialog was open.
            if (auto* loadedInto = state.bankSet.bankList[bank])
            {
                loadedInto->setProgramData (program, record);
                pages.refillBankGrid();
                // The bank is changed first, then the grid is refilled to show it, and the
                // controller is given the data read back from the bank and not the record from the
                // file.
                state.storeProgram (true, bank, program, loadedInto->getProgramData (program));
            }
        });
    }
}

void EditorMenus::showSlotMenu (int bank, int program)
{
    // The slot numbers are captured by value, so the choice applies to the slot that was pressed
    // even if another program is selected meanwhile. No target is given, so the menu opens at the
    // mouse.
    presentMenu (buildSlotMenu (bank, program), nullptr, [this, bank, program] (int itemId) { slotMenuChosen (itemId, bank, program); });
}

juce::PopupMenu EditorMenus::buildBankFileMenu() const
{
    juce::PopupMenu menu;

    for (int n = 0; n < Bank_Program::userBankCount; ++n)
        menu.addItem (bankLoadBase + n, "Load Program Bank To Bank " + Bank_Program::bankText (n));

    menu.addSeparator();

    for (int n = 0; n < Bank_Program::userBankCount; ++n)
        menu.addItem (bankSaveBase + n, "Save Program Bank " + Bank_Program::bankText (n));

    return menu;
}

// Subtracting the base gives the user bank back: item 102 loads into bank index 2 and item 202
// saves bank index 2. The two ranges stay apart for up to 100 user banks.
void EditorMenus::bankFileMenuChosen (int itemId)
{
    if (itemId >= bankLoadBase && itemId < bankLoadBase + Bank_Program::userBankCount)
        loadBankFile (itemId - bankLoadBase);
    else if (itemId >= bankSaveBase && itemId < bankSaveBase + Bank_Program::userBankCount)
        files.saveBankFile (itemId - bankSaveBase);
}

// Choices from both submenus come back through the one callback of the outer menu, so receive and
// transmit items need different ids although their texts are the same.
juce::PopupMenu EditorMenus::buildBankTransferMenu() const
{
    juce::PopupMenu receive;
    juce::PopupMenu transmit;

    for (int n = 0; n < Bank_Program::userBankCount; ++n)
    {
        receive.addItem (receiveBankBase + n, "Bank " + Bank_Program::bankText (n));
        transmit.addItem (transmitBankBase + n, "Bank " + Bank_Program::bankText (n));
    }

    juce::PopupMenu menu;
    menu.addSubMenu ("Receive Program Bank ", receive);
    menu.addItem (receiveAllItem, "Receive All Banks");
    menu.addSeparator();
    menu.addSubMenu ("Transmit Program Bank ", transmit);
    menu.addItem (transmitAllItem, "Transmit All Banks");
    return menu;
}

// Item 3 receives bank index 2 and item 102 transmits it. The transfers of all banks pass 0 merely
// to fill the bank argument.
void EditorMenus::bankTransferMenuChosen (int itemId)
{
    if (itemId >= receiveBankBase && itemId < receiveBankBase + Bank_Program::userBankCount)
        transfers.startBankTransfer (SynthTransfers::receiveBank, itemId - receiveBankBase);
    else if (itemId == receiveAllItem)
        transfers.startBankTransfer (SynthTransfers::receiveAllBanks, 0);
    else if (itemId >= transmitBankBase && itemId < transmitBankBase + Bank_Program::userBankCount)
        transfers.startBankTransfer (SynthTransfers::transmitBank, itemId - transmitBankBase);
    else if (itemId == transmitAllItem)
        transfers.startBankTransfer (SynthTransfers::transmitAllBanks, 0);
}

void EditorMenus::showBankTransferMenu()
{
    presentMenu (buildBankTransferMenu(), &pages.bankMidiButton(), [this] (int itemId) { bankTransferMenuChosen (itemId); });
}

void EditorMenus::showBankFileMenu()
{
    presentMenu (buildBankFileMenu(), &pages.bankFileButton(), [this] (int itemId) { bankFileMenuChosen (itemId); });
}

// The submenu picks the factory bank to copy from; the destination is the bank linked at the time
// of the choice.
juce::PopupMenu EditorMenus::buildPresetsMenu() const
{
    juce::PopupMenu factory;

    for (int n = 0; n < Bank_Program::userBankCount; ++n)
        factory.addItem (factoryPresetBase + n, "Bank " + Bank_Program::bankText (n));

    juce::PopupMenu menu;
    menu.addSubMenu ("Factory Presets ", factory);
    menu.addSeparator();
    menu.addItem (initialiseBankItem, "Initialize Program Bank " + Bank_Program::bankText (state.link.midiBank));
    return menu;
}

void EditorMenus::presetsMenuChosen (int itemId)
{
    auto* bank = state.bankSet.bankList[state.link.midiBank];

    // Asked again here although showPresetsMenu has asked already, because the linked bank may
    // have changed while the menu was open. Banks from userBankCount on are not replaced.
    if (bank == nullptr || state.link.midiBank >= Bank_Program::userBankCount)
        return;

    if (itemId == initialiseBankItem)
        bank->initBank();
    else if (itemId >= factoryPresetBase && itemId < factoryPresetBase + Bank_Program::userBankCount)
        bank->loadFactoryBank (itemId - factoryPresetBase);
    else
        return;

    // Reached only after a bank was replaced, since an unknown id returns above.
    pages.refillBankGrid();
}

void EditorMenus::showPresetsMenu()
{
    // Only for a listed user bank: a category list or a factory bank has nothing to replace.
    if (! pages.bankGridListsBank() || state.link.midiBank >= Bank_Program::userBankCount)
        return;

    presentMenu (buildPresetsMenu(), &pages.bankPresetsButton(), [this] (int itemId) { presetsMenuChosen (itemId); });
}

// Item 1 is category 0 and item 26 is category 25; a dismissed menu gives -1 and is dropped.
void EditorMenus::categoryMenuChosen (int itemId)
{
    const int category = itemId - 1;

    if (category < 0 || category > 25)
        return;

    // The change has to come before the display update, because showCategoryOnDisplay takes the
    // category from the edit buffer and not from an argument.
    state.changeParameter (DSI_Program::categoryOffset, category, true, false, true);
    pages.showCategoryOnDisplay();
}

void EditorMenus::lcdClicked (int clickedRegion)
{
    if (clickedRegion == 1)
        showProgramMenu();
    else if (clickedRegion == 3)
        showCategoryMenu();
}

void EditorMenus::showCategoryMenu()
{
    // The choice is dropped once the main component is gone; item ids are the categories + 1.
    auto chosen = GuardedMenu::guard (owner, [this] (int itemId) { categoryMenuChosen (itemId); });
    // Adding 1 turns category 0 into item 1, so that it cannot be taken for a dismissed menu. The
    // guarded choice is copied into the lambda because this function returns before the category
    // arrives.
    categoryMenu ([chosen] (int category) { chosen (category + 1); });
}
