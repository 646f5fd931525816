/*
 * Routes a change message in two stages. The pages first translate the sender into a Message; a
 * recognised one goes to carryOut, which picks the action by sender and passes the codes on to a
 * menu, a page or runCommand. A sender the pages do not recognise is offered to the dialogs, and
 * to the transfers only when the dialogs decline it.
 */
#include "CommandDispatch.h"

#include "EditorDialogs.h"
#include "EditorMenus.h"
#include "SynthTransfers.h"
#include "core/controller/MidiCntrState.h"
#include "core/protocol/SysExFrame.h"

CommandDispatch::CommandDispatch (MidiCntrState& controller, EditorPages& editorPages, EditorDialogs& editorDialogs,
                                  SynthTransfers& synthTransfers, EditorMenus& editorMenus)
    : state (controller),
      pages (editorPages),
      dialogs (editorDialogs),
      transfers (synthTransfers),
      menus (editorMenus)
{
}

void CommandDispatch::dispatch (juce::ChangeBroadcaster* source)
{
    const auto message = pages.messageFrom (source);

    if (message.sender != EditorPages::Message::none)
    {
        carryOut (message);
        return;
    }

    if (! dialogs.handleMessage (source))
        transfers.handleMessage (source);
}

void CommandDispatch::carryOut (const EditorPages::Message& message)
{
    using Sender = EditorPages::Message::Sender;

    // The meaning of the codes depends on the sender: for the bank page they are the kind of
    // change, the bank and the program, while for a command button only the id counts.
    switch (message.sender)
    {
        case Sender::command:       runCommand (message.code); break;
        case Sender::channelLabel:  menus.showChannelMenu(); break;
        case Sender::display:       menus.lcdClicked (message.code); break;
        case Sender::sequencerPage: pages.handleSeqPageCode (message.code, message.first); break;
        case Sender::synthPanel:    pages.showZoomSection (message.code); break;
        case Sender::bankPage:      handleBankPageCode (message.code, message.first, message.second); break;
        case Sender::keyboard:      pages.bringKeyboardInFront(); break;
        case Sender::none:          break;
    }
}

void CommandDispatch::handleBankPageCode (int changeKind, int bank, int program)
{
    switch (changeKind)
    {
        case BankComp::slotMenuWanted:       menus.showSlotMenu (bank, program); break;
        case BankComp::presetsPressed:       menus.showPresetsMenu(); break;
        // A plain toggle of the controller's flag, so two messages in a row leave it as it was.
        case BankComp::useLoadedDataToggled: state.useLoadedData = ! state.useLoadedData; break;
        case BankComp::filePressed:          menus.showBankFileMenu(); break;
        case BankComp::midiPressed:          menus.showBankTransferMenu(); break;
        default: break;
    }
}

void CommandDispatch::runCommand (int commandId)
{
    switch (commandId)
    {
        case AppBar::recvCommand: state.sendRequest (SysExFrame::requestEditBuffer, 0, 0); break;
        case AppBar::editCommand: menus.showEditMenu(); break;
        case AppBar::fileCommand: menus.showFileMenu(); break;
        case AppBar::sendCommand: menus.showSendMenu(); break;
        // WRITE opens the page or closes an open one. It is the one bar command that tests
        // writeOpen to toggle; MIDI, BANK and Host test it to do nothing while the write page is
        // open.
        case AppBar::writeCommand: dialogs.setWritePanelVisible (! dialogs.writeOpen()); break;

        case AppBar::midiCommand:
            if (! dialogs.writeOpen())
                dialogs.setMidiSetupVisible (! dialogs.setupOpen());
            break;

        case AppBar::bankCommand:
            if (! dialogs.writeOpen())
                pages.setBankPageVisible (! pages.bankPageOpen());
            break;

        case AppBar::hostCommand:
            if (! dialogs.writeOpen())
                dialogs.setHostProgramDialogVisible (true, state.bankSet.currentProgram);
            break;

        // The two view ids share one number space with the command ids, so the id itself is handed
        // on as the view mode.
        case EditorPages::synthView:
        case EditorPages::sequencerView:
            pages.setViewMode (commandId);
            break;
        default: break;
    }
}
