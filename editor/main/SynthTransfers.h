#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "BankTransmitter.h"
#include "editor/dialogs/ProgBar.h"

class MainComp;
class MidiCntrState;

/** The transfers with the synthesizer that the user starts: a bank (or all user banks) received
    or transmitted behind the modal progress overlay, and the edit buffer sent as it is. It owns
    the overlay and the transmitter; the transfer flags live in the controller, which goes on
    receiving when an editor closes. A transfer ends with the controller's finished event or
    the overlay's CANCEL; there is no time-out. Message thread only. */
class SynthTransfers
{
public:
    enum TransferKind
    {
        noTransfer = -1,
        receiveBank = 0,
        receiveAllBanks = 7,
        transmitBank = 100,
        transmitAllBanks = 107
    };

    SynthTransfers (MainComp& root, MidiCntrState& state);

    /** Shows the overlay and starts the transfer of `bank` (the first of all user banks for
        the "all" kinds). */
    void startBankTransfer (int kind, int bank);
    void endTransfer();
    /** Where a bulk transfer is: the overlay's bar and location, while it is shown. */
    void showTransferProgress (int bank, int program);

    /** The edit buffer to the synthesizer as an edit-buffer dump. */
    void sendEditBuffer();

    /** The overlay's CANCEL ends the transfer; false for any other sender. */
    bool handleMessage (juce::ChangeBroadcaster* source);

    /** The overlay over the whole window, while it is shown. */
    void layout();
    /** The overlay leaves the modal state; before the editor goes. */
    void leaveModalState();
    /** Deletes the transmitter and the overlay. */
    void release();

    std::unique_ptr<ProgBar> progressBar;
    std::unique_ptr<BankTransmitter> transmitter;

private:
    void closeProgressBar();

    MainComp& root;
    MidiCntrState& state;

    JUCE_DECLARE_NON_COPYABLE (SynthTransfers)
};
