/*
 * Lets notes, controllers and pitch wheel through and ignores other messages. Each one takes two
 * paths: to the output at once, and as a packed code into the queue that takeQueue empties with
 * one swap. NRPN controllers are held back by the output but still reach the queue.
 */
#include "MIDI_KBC_Control.h"

#include "MIDI_OUT_Control.h"
#include "core/protocol/MidiCode.h"

MIDI_KBC_Control::~MIDI_KBC_Control()
{
    input.close();
}

void MIDI_KBC_Control::openPort (int number)
{
    isOpen = false;
    isOpen = input.open (number, this);
}

void MIDI_KBC_Control::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    const bool playing = message.isNoteOnOrOff() || message.isController() || message.isPitchWheel();

    if (! playing)
        return;

    // Straight on to the synthesizer from this thread: playing must not wait for the message thread.
    if (forwardTo != nullptr)
        forwardTo->forwardFromController (message);

    {
        const juce::ScopedLock sl (queueLock);
        queue.add (MidiCode::packMidiMessage (message));
    }

    sendChangeMessage();
}

juce::Array<juce::uint32> MIDI_KBC_Control::takeQueue()
{
    juce::Array<juce::uint32> taken;
    const juce::ScopedLock sl (queueLock);
    taken.swapWith (queue);
    return taken;
}
