/*
 * Moves a cursor of bank and program through the requested range, one step per timer tick. The
 * constructor only sets the cursor and start only arms the timer, so the first dump leaves one
 * interval later. The tick that moves the cursor past lastBank also stops the timer and posts the
 * finished event.
 */
#include "BankTransmitter.h"

#include "core/controller/MidiCntrState.h"

BankTransmitter::BankTransmitter (MidiCntrState& controller, int firstBank, int lastBankToSend)
    : state (controller), lastBank (lastBankToSend), bank (firstBank)
{
}

BankTransmitter::~BankTransmitter()
{
    stopTimer();
}

void BankTransmitter::start()
{
    startTimer (tickMs);
}

void BankTransmitter::timerCallback()
{
    if (isFinished())
    {
        stopTimer();
        return;
    }

    sendNextProgram();

    if (! isFinished())
        return;

    stopTimer();
    state.postEvent (MidiCode::eventTransferFinished);
}

void BankTransmitter::sendNextProgram()
{
    const auto* source = state.bankSet.bankList[bank];

    // An absent bank sends nothing, yet its programs are still stepped through and reported as
    // progress.
    if (source != nullptr)
        state.sendProgramDump (bank, program, source->getProgramData (program));

    state.postEvent (MidiCode::event (MidiCode::eventTransferProgress, bank, program));

    if (++program < Bank_Program::programCount)
        return;

    program = 0;
    ++bank;
}
