/*
 * Builds the editor's pop-up menus and carries out the entry the user picks. A typical menu has a
 * builder that numbers the items, a show method that passes menu and callback to presentMenu, and
 * a handler that turns the returned id back into an action. Builder and handler share the id
 * constants; list entries use a base plus an index, so a range test and a subtraction recover the
 * index. Handlers work on the shared state and its bank list when the choice arrives, which is why
 * several check bank and program again instead of relying on what the builder saw.
 */
#include "MainComp.h"

#include "GuardedFileDialog.h"
#include "GuardedMenu.h"
#include "ParDes.h"
#include "ParameterMenu.h"

namespace
{
constexpr int settingsChannelEntry = 42;
// Menu item ids.
constexpr int fileLoadItem = 1;
constexpr int fileSaveItem = 2;
constexpr int fileAboutItem = 3;
// Ids start again at 1 because they need to differ only within one menu, its submenus included.
// Zero stays unused, as JUCE returns it when a menu is dismissed.
constexpr int copyItem = 1;
constexpr int pasteItem = 2;
// Continues after copyItem and pasteItem, which the slot menu shares with the edit menu.
constexpr int slotSaveItem = 3;
constexpr int slotLoadItem = 4;
constexpr int sendCurrentItem = 1;
constexpr int sendHostProgramItem = 2;
// Bank ids lie far above program ids so that the two ranges in the program menu cannot meet:
// programs would need 99000 entries to reach the first bank id.
constexpr int programMenuBankBase = 100000;
constexpr int programMenuProgramBase = 1000;
constexpr int bankLoadBase = 100;
constexpr int bankSaveBase = 200;
// All four groups share one id space. Receive ids start at 1 and transmit ids at 100, so
// userBankCount must stay at 99 or less; a larger count would make the first transmit entry act as
// a receive.
constexpr int receiveBankBase = 1;
constexpr int receiveAllItem = 200;
constexpr int transmitBankBase = 100;
constexpr int transmitAllItem = 300;
// Sits directly below the factory range, which begins at 100, so the two never overlap.
constexpr int initialiseBankItem = 99;
constexpr int factoryPresetBase = 100;
}

// setFileType comes first because the title and filter are then read back from fileMan. Kinds from
// saveProgramKind upward pass true to the dialog, so the numeric order of the kinds matters.
void MainComp::openFileDialog (int kind, FileChoice chosen)
{
    fileMan.setFileType (kind);
    GuardedFileDialog::open (*this, fileMan.dialogTitle, fileMan.filterText(), kind >= saveProgramKind, std::move (chosen));
}

// The menus in this class go through here so that their callbacks, which capture this, get wrapped
// by GuardedMenu::guard; calling menuPresenter directly would skip that. The target may be null,
// as it is for the program, slot and category menus.
void MainComp::presentMenu (const juce::PopupMenu& menu, juce::Component* target, MenuChoice chosen)
{
    menuPresenter (menu, target, GuardedMenu::guard (*this, std::move (chosen)));
}

void MainComp::chooseFile (int kind, FileChoice chosen)
{
    fileChooser (kind, GuardedFileDialog::guard (*this, std::move (chosen)));
}

juce::PopupMenu MainComp::buildFileMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (fileLoadItem, "Load Single Program");
    menu.addItem (fileSaveItem, "Save " + state.workingBank->getEditBufferName());
    menu.addSeparator();
    menu.addItem (fileAboutItem, "About");
    return menu;
}

void MainComp::fileMenuChosen (int itemId)
{
    if (itemId == fileLoadItem)
    {
        readProgramFile ([this] (const juce::Array<juce::uint8>& record) { state.storeProgram (false, 0, 0, record); });
    }
    else if (itemId == fileSaveItem)
    {
        // Bank -1 marks data that comes from the edit buffer and not from a slot in the bank list.
        saveProgramFile (-1, 0, state.workingBank->getEditBuffer());
    }
    else if (itemId == fileAboutItem && ! writeShown)
    {
        setAboutVisible (! aboutShown, 0);
    }
}

void MainComp::showFileMenu()
{
    presentMenu (buildFileMenu(), appBar->buttonFor (AppBar::fileCommand), [this] (int itemId) { fileMenuChosen (itemId); });
}

// With nothing copied yet the entry is still listed, just without a name.
juce::String MainComp::pasteItemText() const
{
    return clipboardFilled && clipboard != nullptr ? "Paste " + clipboard->getName() : juce::String ("Paste ");
}

juce::PopupMenu MainComp::buildEditMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (copyItem, "Copy Program: " + state.workingBank->getEditBufferName());
    menu.addItem (pasteItem, pasteItemText());
    return menu;
}

void MainComp::editMenuChosen (int itemId)
{
    if (itemId == copyItem)
        copyProgram();
    else if (itemId == pasteItem)
        pasteProgram (false, 0, 0);
}

void MainComp::showEditMenu()
{
    presentMenu (buildEditMenu(), appBar->buttonFor (AppBar::editCommand), [this] (int itemId) { editMenuChosen (itemId); });
}

juce::PopupMenu MainComp::buildSendMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (sendCurrentItem, "Current Preset: " + state.workingBank->getEditBufferName());
    menu.addItem (sendHostProgramItem, "FX Bank Preset: " + state.workingBank->getProgramName (state.currentProgram));
    return menu;
}

void MainComp::sendMenuChosen (int itemId)
{
    if (itemId == sendCurrentItem)
    {
        repostEditBuffer();
        sendEditBuffer();
    }
    else if (itemId == sendHostProgramItem)
    {
        state.loadHostProgram();
    }
}

void MainComp::showSendMenu()
{
    presentMenu (buildSendMenu(), appBar->buttonFor (AppBar::sendCommand), [this] (int itemId) { sendMenuChosen (itemId); });
}

// The item id is the channel number itself, 1 to 16, so the handler needs no base.
juce::PopupMenu MainComp::buildChannelMenu() const
{
    juce::PopupMenu menu;

    for (int n = 1; n <= 16; ++n)
        menu.addItem (n, "Channel " + juce::String (n));

    return menu;
}

void MainComp::channelMenuChosen (int itemId)
{
    // Also catches the 0 of a dismissed menu, which would otherwise be stored as a channel.
    if (itemId < 1 || itemId > 16)
        return;

    // The channel is held in the state, the settings and the label; all three must change together
    // or they disagree.
    state.channel = itemId;
    state.settings.set (settingsChannelEntry, juce::String (itemId));
    setChannelLabel (itemId);
}

void MainComp::showChannelMenu()
{
    presentMenu (buildChannelMenu(), appBar->channelLabel.get(), [this] (int itemId) { channelMenuChosen (itemId); });
}

juce::PopupMenu MainComp::buildProgramMenu() const
{
    juce::PopupMenu menu;

    for (int i = 0; i < state.bankList.size(); ++i)
        menu.addItem (programMenuBankBase + i, state.bankList[i]->bankName, true, i == state.midiBank);

    menu.addSeparator();

    // A null bank still gives programCount entries, with empty names, so the ids keep their
    // positions.
    const auto* bank = state.bankList[state.midiBank];

    for (int p = 0; p < Bank_Program::programCount; ++p)
        menu.addItem (programMenuProgramBase + p, bank != nullptr ? bank->getProgramName (p) : juce::String());

    return menu;
}

// Each choice changes one half of the selection and keeps the other: id 100002 picks bank 2 with
// the current program, id 1005 picks program 5 in the current bank. Both then go through the same
// selectProgram call.
void MainComp::programMenuChosen (int itemId)
{
    if (itemId >= programMenuBankBase && itemId < programMenuBankBase + state.bankList.size())
        state.midiBank = itemId - programMenuBankBase;
    else if (itemId >= programMenuProgramBase && itemId < programMenuProgramBase + Bank_Program::programCount)
        state.midiProgram = itemId - programMenuProgramBase;
    else
        return;

    state.selectProgram (state.midiBank, state.midiProgram, true);
}

void MainComp::showProgramMenu()
{
    presentMenu (buildProgramMenu(), nullptr, [this] (int itemId) { programMenuChosen (itemId); });
}

juce::PopupMenu MainComp::buildSlotMenu (int bank, int program) const
{
    const auto* slotBank = state.bankList[bank];
    const auto name = slotBank != nullptr ? slotBank->getProgramName (program) : juce::String();

    juce::PopupMenu menu;
    menu.addItem (copyItem, "Copy Program: " + name);
    menu.addItem (pasteItem, pasteItemText());
    menu.addSeparator();
    menu.addItem (slotSaveItem, "Save " + name);
    menu.addItem (slotLoadItem, "Load Program ");
    return menu;
}

// bank and program are those the menu was opened for, captured by showSlotMenu, not the current
// selection. A bank that is gone or a program outside 0 to programCount - 1 ends the call before
// any slot data is read.
void MainComp::slotMenuChosen (int itemId, int bank, int program)
{
    auto* slotBank = state.bankList[bank];

    if (slotBank == nullptr || ! juce::isPositiveAndBelow (program, Bank_Program::programCount))
        return;

    if (itemId == copyItem)
    {
        // A new object replaces the previous clipboard and is filled from the slot.
        // clipboardFilled has to be set as well, since pasteItemText tests both the flag and the
        // pointer.
        clipboard = std::make_unique<DSI_Program>();
        clipboard->setData (slotBank->getProgramData (program));
        clipboardFilled = true;
        repostEditBuffer();
    }
    else if (itemId == pasteItem)
    {
        pasteProgram (true, bank, program);
    }
    else if (itemId == slotSaveItem)
    {
        saveProgramFile (bank, program, slotBank->getProgramData (program));
    }
    else if (itemId == slotLoadItem)
    {
        // Captures the indices and not slotBank, so no bank pointer is kept while the dialog is
        // open.
        readProgramFile ([this, bank, program] (const juce::Array<juce::uint8>& record)
        {
            // Looked up again: the bank list may have changed while the dialog was open.
            if (auto* loadedInto = state.bankList[bank])
            {
                loadedInto->setProgramData (program, record);
                refillBankGrid();
                // Passes on what the slot now returns and not the raw record, so this call must
                // follow setProgramData.
                state.storeProgram (true, bank, program, loadedInto->getProgramData (program));
            }
        });
    }
}

void MainComp::showSlotMenu (int bank, int program)
{
    presentMenu (buildSlotMenu (bank, program), nullptr, [this, bank, program] (int itemId) { slotMenuChosen (itemId, bank, program); });
}

// Banks are counted from 0 inside and from 1 on screen: bank 0 reads "U1".
juce::String MainComp::userBankText (int bank)
{
    return "U" + juce::String (bank + 1);
}

juce::PopupMenu MainComp::buildBankFileMenu() const
{
    juce::PopupMenu menu;

    for (int n = 0; n < userBankCount; ++n)
        menu.addItem (bankLoadBase + n, "Load Program Bank To Bank " + userBankText (n));

    menu.addSeparator();

    for (int n = 0; n < userBankCount; ++n)
        menu.addItem (bankSaveBase + n, "Save Program Bank " + userBankText (n));

    return menu;
}

void MainComp::bankFileMenuChosen (int itemId)
{
    // Id 100 loads into bank 0, listed as U1, and id 200 saves that same bank.
    if (itemId >= bankLoadBase && itemId < bankLoadBase + userBankCount)
    {
        // The page may have been closed by the time loading finishes. A hidden grid needs no
        // refill, because setBankPageVisible fills it on opening.
        loadBankFile (itemId - bankLoadBase, [this]
        {
            if (bankPageShown)
                refillBankGrid();
        });
    }
    else if (itemId >= bankSaveBase && itemId < bankSaveBase + userBankCount)
        saveBankFile (itemId - bankSaveBase);
}

juce::PopupMenu MainComp::buildBankTransferMenu() const
{
    juce::PopupMenu receive;
    juce::PopupMenu transmit;

    for (int n = 0; n < userBankCount; ++n)
    {
        receive.addItem (receiveBankBase + n, "Bank " + userBankText (n));
        transmit.addItem (transmitBankBase + n, "Bank " + userBankText (n));
    }

    juce::PopupMenu menu;
    menu.addSubMenu ("Receive Program Bank ", receive);
    menu.addItem (receiveAllItem, "Receive All Banks");
    menu.addSeparator();
    menu.addSubMenu ("Transmit Program Bank ", transmit);
    menu.addItem (transmitAllItem, "Transmit All Banks");
    return menu;
}

void MainComp::bankTransferMenuChosen (int itemId)
{
    if (itemId >= receiveBankBase && itemId < receiveBankBase + userBankCount)
        startBankTransfer (receiveBank, itemId - receiveBankBase);
    else if (itemId == receiveAllItem)
        startBankTransfer (receiveAllBanks, 0);
    else if (itemId >= transmitBankBase && itemId < transmitBankBase + userBankCount)
        startBankTransfer (transmitBank, itemId - transmitBankBase);
    else if (itemId == transmitAllItem)
        startBankTransfer (transmitAllBanks, 0);
}

void MainComp::showBankTransferMenu()
{
    presentMenu (buildBankTransferMenu(), &bankPage->midiButton, [this] (int itemId) { bankTransferMenuChosen (itemId); });
}

void MainComp::showBankFileMenu()
{
    presentMenu (buildBankFileMenu(), &bankPage->fileButton, [this] (int itemId) { bankFileMenuChosen (itemId); });
}

// The factory entries name the source bank, while the target of both actions is the current
// midiBank. Only the initialize entry shows that target in its text.
juce::PopupMenu MainComp::buildPresetsMenu() const
{
    juce::PopupMenu factory;

    for (int n = 0; n < userBankCount; ++n)
        factory.addItem (factoryPresetBase + n, "Bank " + userBankText (n));

    juce::PopupMenu menu;
    menu.addSubMenu ("Factory Presets ", factory);
    menu.addSeparator();
    menu.addItem (initialiseBankItem, "Initialize Program Bank U" + juce::String (state.midiBank + 1));
    return menu;
}

void MainComp::presetsMenuChosen (int itemId)
{
    auto* bank = state.bankList[state.midiBank];

    // Repeats the user-bank test of showPresetsMenu at the moment of the change, so a bank at or
    // above userBankCount is never overwritten here.
    if (bank == nullptr || state.midiBank >= userBankCount)
        return;

    if (itemId == initialiseBankItem)
        bank->initBank();
    else if (itemId >= factoryPresetBase && itemId < factoryPresetBase + userBankCount)
        bank->loadFactoryBank (itemId - factoryPresetBase);
    else
        return;

    refillBankGrid();
}

void MainComp::showPresetsMenu()
{
    // Only for a listed user bank: a category list or a factory bank has nothing to replace.
    if (bankPage->grid.mode != PuxGrid::bankMode || state.midiBank >= userBankCount)
        return;

    presentMenu (buildPresetsMenu(), &bankPage->presetsButton, [this] (int itemId) { presetsMenuChosen (itemId); });
}

// Item ids are the category plus one: id 1 gives category 0 and id 26 gives 25, the last accepted.
// A dismissed menu returns 0, becomes -1 and is ignored.
void MainComp::categoryMenuChosen (int itemId)
{
    const int category = itemId - 1;

    if (category < 0 || category > 25)
        return;

    state.changeParameter (categoryByte, category, true, false, true);

    // Reads the category back from the edit buffer, so the display shows what the buffer holds
    // after the change and not merely what was asked for.
    const int shown = editBufferCategory();
    synthPanel->lcd->setCategory (shown, ParDes::categoryName (shown));
}

// Regions other than 1 and 3 have no menu, and a click there does nothing.
void MainComp::lcdClicked (int clickedRegion)
{
    if (clickedRegion == 1)
        showProgramMenu();
    else if (clickedRegion == 3)
        presentMenu (ParameterMenu::buildCategoryMenu(), nullptr, [this] (int itemId) { categoryMenuChosen (itemId); });
}
