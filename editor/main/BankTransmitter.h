#pragma once

#include <juce_events/juce_events.h>

class MidiCntrState;

/** Sends user banks to the synthesizer as program dumps, one program per tick, so that the
    synthesizer has time to store each before the next arrives and the message thread is never
    held up for a whole bank. Each program sent posts the controller's progress event, and the
    last one its finished event, which drive the transfer overlay as a receive does.

    Its owner deletes it to stop the transmission (CANCEL, or the editor closing). Message thread
    only. */
class BankTransmitter : public juce::Timer
{
public:
    /** Long enough for one 300-byte dump on a MIDI cable, with time to spare for storing it. */
    static constexpr int tickMs = 150;

    /** Banks `firstBank` to `lastBank` (user banks 0 to 3), each from its first program. */
    BankTransmitter (MidiCntrState& controller, int firstBank, int lastBank);
    ~BankTransmitter() override;

    void start();
    /** Sends the next program; after the last, stops and announces the end. */
    void timerCallback() override;

    bool isFinished() const { return bank > lastBank; }

    MidiCntrState& state;
    const int lastBank;
    int bank;
    int program = 0;

private:
    void sendNextProgram();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BankTransmitter)
};
