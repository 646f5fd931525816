/*
 * Runs a bank transfer behind a modal overlay and keeps the controller's transfer flags in step
 * with it. Starting one drops the previous transmitter and overlay, shows a new overlay, then
 * either starts a transmitter or requests the first program. endTransfer() undoes all of this,
 * flags included.
 */
#include "SynthTransfers.h"

#include "MainComp.h"
#include "core/controller/MidiCntrState.h"
#include "core/model/Bank_Program.h"
#include "core/model/DSI_Program.h"
#include "core/protocol/SysExFrame.h"

SynthTransfers::SynthTransfers (MainComp& owner, MidiCntrState& controller)
    : root (owner), state (controller)
{
}

void SynthTransfers::startBankTransfer (int kind, int bank)
{
    transmitter.reset();
    closeProgressBar();

    progressBar = std::make_unique<ProgBar> (MainComp::designWidth, root.designHeightOfWindow());
    root.editorScale().apply (*progressBar);
    root.addChildComponent (progressBar.get());
    state.link.transferShown = true;
    state.link.transferKind = kind;
    progressBar->setAlwaysOnTop (true);
    // The root component hears CANCEL, not this object; handleMessage() tells whether a sender was
    // that button.
    progressBar->cancelButton.addChangeListener (&root);
    progressBar->enterModalState (true);

    if (kind == transmitBank || kind == transmitAllBanks)
    {
        // The last two arguments are the first and last bank: transmitBank with bank 2 passes 2
        // and 2, while transmitAllBanks runs on to the last user bank.
        transmitter = std::make_unique<BankTransmitter> (state, bank, kind == transmitAllBanks ? Bank_Program::userBankCount - 1 : bank);
        transmitter->start();
        return;
    }

    if (kind != receiveBank && kind != receiveAllBanks)
        return;

    // The controller asks for each following program as each dump arrives.
    state.link.bulkReceive = true;
    state.sendRequest (SysExFrame::requestProgram, bank, 0);
}

void SynthTransfers::endTransfer()
{
    state.link.transferShown = false;
    state.link.bulkReceive = false;
    state.link.transferKind = noTransfer;
    transmitter.reset();
    closeProgressBar();
}

void SynthTransfers::closeProgressBar()
{
    if (progressBar == nullptr)
        return;

    progressBar->setVisible (false);
    progressBar->exitModalState (0);
    progressBar.reset();
}

void SynthTransfers::showTransferProgress (int bank, int program)
{
    if (progressBar != nullptr)
        progressBar->showProgress (program, Bank_Program::locationText (bank, program, Bank_Program::plainNumber));
}

void SynthTransfers::sendEditBuffer()
{
    state.sendEditBufferDump();
}

bool SynthTransfers::handleMessage (juce::ChangeBroadcaster* source)
{
    if (! state.link.transferShown || progressBar == nullptr || source != &progressBar->cancelButton)
        return false;

    endTransfer();
    return true;
}

void SynthTransfers::layout()
{
    if (progressBar != nullptr)
        root.placeOverlay (*progressBar);
}

void SynthTransfers::leaveModalState()
{
    if (progressBar != nullptr)
        progressBar->exitModalState (0);
}

// Unlike endTransfer(), this leaves the flags in state.link alone, so a bulk receive goes on in
// the controller without an overlay.
void SynthTransfers::release()
{
    transmitter.reset();
    progressBar.reset();
}
