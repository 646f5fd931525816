#include "CommandDispatch.h"

#include "MainComp.h"
#include "core/controller/MidiCntrState.h"
#include "core/protocol/SysExFrame.h"

CommandDispatch::CommandDispatch (MainComp& owner, MidiCntrState& controller)
    : root (owner), state (controller)
{
}

void CommandDispatch::dispatch (juce::ChangeBroadcaster* source)
{
    const auto message = root.pages.messageFrom (source);

    if (message.sender != EditorPages::Message::none)
    {
        carryOut (message);
        return;
    }

    if (! root.dialogs.handleMessage (source))
        root.transfers.handleMessage (source);
}

void CommandDispatch::carryOut (const EditorPages::Message& message)
{
    using Sender = EditorPages::Message::Sender;

    switch (message.sender)
    {
        case Sender::command:       runCommand (message.code); break;
        case Sender::channelLabel:  root.menus.showChannelMenu(); break;
        case Sender::display:       root.menus.lcdClicked (message.code); break;
        case Sender::sequencerPage: root.pages.handleSeqPageCode (message.code, message.first); break;
        case Sender::synthPanel:    root.pages.showZoomSection (message.code); break;
        case Sender::bankPage:      handleBankPageCode (message.code, message.first, message.second); break;
        case Sender::keyboard:      root.pages.bringKeyboardInFront(); break;
        case Sender::none:          break;
    }
}

void CommandDispatch::handleBankPageCode (int changeKind, int bank, int program)
{
    switch (changeKind)
    {
        case BankComp::slotMenuWanted:       root.menus.showSlotMenu (bank, program); break;
        case BankComp::presetsPressed:       root.menus.showPresetsMenu(); break;
        case BankComp::useLoadedDataToggled: state.useLoadedData = ! state.useLoadedData; break;
        case BankComp::filePressed:          root.menus.showBankFileMenu(); break;
        case BankComp::midiPressed:          root.menus.showBankTransferMenu(); break;
        default: break;
    }
}

void CommandDispatch::runCommand (int commandId)
{
    auto& dialogs = root.dialogs;
    auto& pages = root.pages;

    switch (commandId)
    {
        case AppBar::recvCommand: state.sendRequest (SysExFrame::requestEditBuffer, 0, 0); break;
        case AppBar::editCommand: root.menus.showEditMenu(); break;
        case AppBar::fileCommand: root.menus.showFileMenu(); break;
        case AppBar::sendCommand: root.menus.showSendMenu(); break;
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

        case EditorPages::synthView:
        case EditorPages::sequencerView:
            pages.setViewMode (commandId);
            break;
        default: break;
    }
}
