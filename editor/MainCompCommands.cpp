/*
 * Routes change messages from the editor's widgets to the action each one stands for.
 * changeListenerCallback offers the source to the bar, the panels and the open dialogs in turn,
 * stops at the first dispatcher that returns true, and tries the keyboard last. Sources are
 * recognised by comparing pointers, so a page that is built on demand is tested for null and for
 * its shown flag before its members are touched. Bar buttons, the two view buttons and the bank
 * page's OK button all end in runCommand, which opens menus, toggles pages or switches the view.
 */
#include "MainComp.h"

#include "MidiSetupCommands.h"

namespace
{
// The controller's SysEx request type for the edit buffer.
constexpr int editBufferRequest = 6;
}

void MainComp::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (dispatchBarMessage (source) || dispatchPanelMessage (source)
        || dispatchDialogMessage (source))
        return;

    dispatchKeyboardMessage (source);
}

bool MainComp::dispatchBarMessage (juce::ChangeBroadcaster* source)
{
    for (auto* button : appBar->buttons)
    {
        if (source == button)
        {
            runCommand (button->buttonId);
            return true;
        }
    }

    if (source != appBar->channelLabel.get())
        return false;

    showChannelMenu();
    return true;
}

bool MainComp::dispatchPanelMessage (juce::ChangeBroadcaster* source)
{
    if (source == seqPage->programButton.get())
        runCommand (seqPage->programButton->buttonId);
    else if (source == synthPanel->sequencerButton.get())
        runCommand (synthPanel->sequencerButton->buttonId);
    else if (source == synthPanel->lcd.get())
        lcdClicked (synthPanel->lcd->clickedRegion);
    else if (source == seqPage.get())
        handleSeqPageCode (seqPage->changeKind, seqPage->track);
    else if (source == synthPanel.get())
        showZoomSection (synthPanel->zoomRequest);
    else
        return false;

    return true;
}

bool MainComp::dispatchDialogMessage (juce::ChangeBroadcaster* source)
{
    // While the write page is open the message still counts as handled, but the about page stays
    // up.
    if (aboutShown && aboutPage != nullptr && source == aboutPage.get())
    {
        if (! writeShown)
            setAboutVisible (false, 0);

        return true;
    }

    if (dispatchSetupMessage (source))
        return true;

    if (state.transferShown && progressBar != nullptr && source == &progressBar->cancelButton)
    {
        endTransfer();
        return true;
    }

    if (dispatchWriteMessage (source) || dispatchBankPageMessage (source))
        return true;

    if (state.hostSlotDialogOpen && hostProgramDialog != nullptr)
    {
        if (source == &hostProgramDialog->cancelButton)
        {
            closeHostProgramDialog();
            return true;
        }

        // The number is passed by value, because updateHostProgram destroys the dialog it was read
        // from.
        if (source == &hostProgramDialog->okButton)
        {
            updateHostProgram (hostProgramDialog->hostProgram);
            return true;
        }
    }

    if (state.scanMode && scanPage != nullptr && source == scanPage.get())
    {
        setScanVisible (false);
        return true;
    }

    return false;
}

// The page is tested again before each queued command, because okCommand makes handleSetupCommand
// destroy it. Commands queued behind an OK are therefore dropped.
bool MainComp::dispatchSetupMessage (juce::ChangeBroadcaster* source)
{
    if (! setupShown || setupPage == nullptr)
        return false;

    if (source == setupPage->latencyPanel.get())
    {
        MidiSetupCommands::applyLatency (state, *setupPage->latencyPanel);
        return true;
    }

    if (source != setupPage.get())
        return false;

    // Every command reported since the last message: change messages coalesce.
    for (const auto& reported : setupPage->takeCommands())
        if (setupShown && setupPage != nullptr)
            handleSetupCommand (reported.command, reported.value);

    return true;
}

bool MainComp::dispatchWriteMessage (juce::ChangeBroadcaster* source)
{
    if (! writeShown || writePage == nullptr)
        return false;

    if (source == &writePage->writeButton)
    {
        write();
        return true;
    }

    if (source == &writePage->cancelButton)
    {
        setWritePanelVisible (false);
        return true;
    }

    return false;
}

bool MainComp::dispatchBankPageMessage (juce::ChangeBroadcaster* source)
{
    if (! bankPageShown)
        return false;

    // OK reuses the bar's toggle: the page is shown here, so bankCommand hides it, unless the
    // write page is open, when the command does nothing.
    if (source == &bankPage->okButton)
        runCommand (AppBar::bankCommand);
    else if (source == bankPage.get())
        handleBankPageCode (bankPage->changeKind);
    else
        return false;

    return true;
}

void MainComp::handleBankPageCode (int changeKind)
{
    switch (changeKind)
    {
        case BankComp::slotMenuWanted:       showSlotMenu (bankPage->grid.bank, bankPage->grid.program); break;
        case BankComp::presetsPressed:       showPresetsMenu(); break;
        // The state is flipped, not read from the switch. setBankPageVisible copies it to the
        // switch the next time the page opens.
        case BankComp::useLoadedDataToggled: state.useLoadedData = ! state.useLoadedData; break;
        case BankComp::filePressed:          showBankFileMenu(); break;
        case BankComp::midiPressed:          showBankTransferMenu(); break;
        default: break;
    }
}

// Refills with the grid's own mode and value, so the current listing stays and only its contents
// are read again.
void MainComp::refillBankGrid()
{
    bankPage->grid.fill (bankPage->grid.mode, bankPage->grid.value);
}

// The refusal text remains in the bar until setWritePanelVisible (false) recognises it and
// restores the connection text.
void MainComp::write()
{
    // A destination the write refuses (a factory bank) leaves the page open for another choice,
    // and the status says why nothing was sent.
    if (writePage->writeProgram())
        setWritePanelVisible (false);
    else
        appBar->setMessage (WriteSnd::readOnlyText());
}

bool MainComp::dispatchKeyboardMessage (juce::ChangeBroadcaster* source)
{
    if (source != keyboard.get())
        return false;

    keyboard->bringInFront();
    return true;
}

void MainComp::runCommand (int commandId)
{
    switch (commandId)
    {
        case AppBar::recvCommand: state.sendRequest (editBufferRequest, 0, 0); break;
        case AppBar::editCommand: showEditMenu(); break;
        case AppBar::fileCommand: showFileMenu(); break;
        case AppBar::sendCommand: showSendMenu(); break;
        // Not blocked by writeShown, unlike the setup, bank and host commands below, since this
        // same command also closes the write page.
        case AppBar::writeCommand: setWritePanelVisible (! writeShown); break;

        case AppBar::midiCommand:
            if (! writeShown)
                setMidiSetupVisible (! setupShown);
            break;

        case AppBar::bankCommand:
            if (! writeShown)
                setBankPageVisible (! bankPageShown);
            break;

        // Asks only for showing. The dialog closes through its own buttons, and a repeat while it
        // is open changes nothing.
        case AppBar::hostCommand:
            if (! writeShown)
                setHostProgramDialogVisible (true, state.currentProgram);
            break;

        // The command id doubles as the view mode, so it is stored as it is.
        case synthView:
        case sequencerView:
            viewMode = commandId;
            layoutPages();
            break;
        default: break;
    }
}

void MainComp::setChannelLabel (int channelNumber)
{
    appBar->channelLabel->setText ("Chan: " + juce::String (channelNumber));
}
