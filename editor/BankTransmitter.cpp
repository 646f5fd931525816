/*
 * Sends one program per timer tick, moving through a bank and then on to the next, and posts
 * progress after each step. When the last step is done, it stops its timer and posts the finished
 * event.
 */
#include "BankTransmitter.h"

#include "MIDI_OUT_Control.h"
#include "MidiCntrState.h"
#include "WriteSnd.h"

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
    state.postEvent (MidiCntrState::eventTransferFinished);
}

void BankTransmitter::sendNextProgram()
{
    // A missing bank or output skips only the send; progress and counting still go on, so the
    // transfer reaches its end.
    const auto* source = state.banks.bankList[bank];

    if (source != nullptr && state.ports.midiOut != nullptr)
        state.ports.midiOut->sendSysEx (WriteSnd::programDump (bank, program, source->getProgramData (program)));

    state.postEvent (MidiCntrState::eventTransferProgress + (juce::uint32) ((bank << 8) + program));

    if (++program < Bank_Program::programCount)
        return;

    program = 0;
    ++bank;
}
