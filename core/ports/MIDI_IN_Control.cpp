/*
 * Sorts what arrives into two stores: a message that packs to a non-zero code joins the queue, and
 * the rest goes to collectSysEx, which joins pieces until F7. Change messages are sent after the
 * lock is released. Several may merge into one while takeSysEx gives out a single message, so a
 * reader has to call it until it returns empty.
 */
#include "MIDI_IN_Control.h"

#include "core/protocol/MidiCode.h"

MIDI_IN_Control::~MIDI_IN_Control()
{
    // The lock is declared after the input and so is destroyed before it; closing here lets go of
    // the device while lock and queues still exist.
    input.close();
}

void MIDI_IN_Control::openPort (int number)
{
    isOpen = false;
    isOpen = input.open (number, this);
}

void MIDI_IN_Control::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();

    if (size <= 0)
        return;

    if (const auto code = MidiCode::packMidiMessage (message); code != 0)
    {
        {
            const juce::ScopedLock sl (inputLock);
            queue.add (code);
        }

        sendChangeMessage();
        return;
    }

    bool complete = false;

    {
        const juce::ScopedLock sl (inputLock);
        collectSysEx (data, size);
        // Also true while an earlier message waits untaken, so the listeners are told again.
        complete = ! completeSysEx.isEmpty();
    }

    if (complete)
        sendChangeMessage();
}

void MIDI_IN_Control::collectSysEx (const juce::uint8* data, int size)
{
    if (data[0] == 0xF0)
    {
        sysEx.clearQuick();

        // Returning with the collection empty makes collecting() false, so later pieces of this
        // message are ignored too.
        if (size > longestSysEx)
            return;

        sysEx.addArray (data, size);
    }
    else if (collecting())
    {
        // Real-time bytes (clock, active sensing) may come between the pieces of a long
        // message without belonging to it.
        for (int i = 0; i < size; ++i)
        {
            if (data[i] >= 0xF8)
                continue;

            if (sysEx.size() >= longestSysEx)
            {
                sysEx.clear();   // the storage goes too
                return;
            }

            sysEx.add (data[i]);
        }
    }
    else
    {
        return;
    }

    if (sysEx.getLast() != 0xF7)
        return;

    // When full, the oldest message gives way to the newest.
    if (completeSysEx.size() >= completeSysExKept)
        completeSysEx.remove (0);

    completeSysEx.add (sysEx);
    sysEx.clearQuick();
}

bool MIDI_IN_Control::collecting() const
{
    return ! sysEx.isEmpty() && sysEx.getFirst() == 0xF0 && sysEx.getLast() != 0xF7;
}

void MIDI_IN_Control::handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int, double)
{
    sendChangeMessage();
}

juce::Array<juce::uint8> MIDI_IN_Control::takeSysEx()
{
    const juce::ScopedLock sl (inputLock);

    if (completeSysEx.isEmpty())
        return {};

    return completeSysEx.removeAndReturn (0);
}

juce::Array<juce::uint32> MIDI_IN_Control::takeQueue()
{
    juce::Array<juce::uint32> taken;
    const juce::ScopedLock sl (inputLock);
    taken.swapWith (queue);
    return taken;
}
