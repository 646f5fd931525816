/*
 * Checks outgoing messages and passes them to the shared device under deviceLock. Short messages
 * run through sendShortNow, sendNow and sendBlockAt as timed buffers; SysEx and parameter changes
 * have device calls of their own. output and isOpen change together under the lock, so isOpen
 * serves as a cheap early exit and the null check under the lock decides.
 */
#include "MIDI_OUT_Control.h"


MIDI_OUT_Control::~MIDI_OUT_Control()
{
    close();
}

void MIDI_OUT_Control::openPort (int device)
{
    close();

    if (device <= 0)
        return;

    // Device 1 here is index 0 there. Opening happens before the lock is taken, and a failure
    // leaves the port closed.
    auto opened = SharedMidiOutput::open (device - 1);

    if (opened == nullptr)
        return;

    const juce::ScopedLock sl (deviceLock);
    output = std::move (opened);
    isOpen = true;
}

void MIDI_OUT_Control::close()
{
    std::shared_ptr<SharedMidiOutput> old;

    {
        const juce::ScopedLock sl (deviceLock);
        old = std::move (output);
        isOpen = false;
    }

    // Nobody else here reaches the old device once it is out of `output`; it closes with the
    // last instance that holds it, outside the lock.
    old.reset();
}

void MIDI_OUT_Control::sendController (int channel, int controller, int value)
{
    if (channel < 1 || channel > 16)
        return;

    // A bad channel is dropped, but number and value are cut to seven bits: 200 goes out as 72.
    sendShortNow (juce::MidiMessage::controllerEvent (channel, controller & 0x7F, value & 0x7F));
}

void MIDI_OUT_Control::sendProgramChange (int channel, int program)
{
    if (channel < 1 || channel > 16 || program < 0 || program >= 128)
        return;

    sendShortNow (juce::MidiMessage::programChange (channel, program));
}

void MIDI_OUT_Control::sendSysEx (const juce::Array<juce::uint8>& bytes)
{
    if (bytes.size() < 2 || bytes.getFirst() != 0xF0 || bytes.getLast() != 0xF7 || ! isOpen)
        return;

    // A byte of 0x80 or more inside would be a status byte and break the SysEx off early.
    for (int i = 1; i < bytes.size() - 1; ++i)
        if (bytes[i] >= 0x80)
            return;

    const juce::MidiMessage message (bytes.getRawDataPointer(), bytes.size());
    const juce::ScopedLock sl (deviceLock);

    // The port may have closed since isOpen was read.
    if (output != nullptr)
        output->sendMessageNow (message);
}

void MIDI_OUT_Control::forwardFromController (const juce::MidiMessage& message)
{
    if (message.isController())
    {
        const int number = message.getControllerNumber();

        // Data entry (6, 38) and NRPN select (98, 99) from the keyboard could land inside a
        // parameter's NRPN form and redirect its value.
        if (number == 6 || number == 38 || number == 98 || number == 99)
            return;
    }

    sendShortNow (message);
}

void MIDI_OUT_Control::sendShortNow (const juce::MidiMessage& message)
{
    if (! isOpen)
        return;

    juce::MidiBuffer buffer;
    buffer.addEvent (message, 0);
    sendNow (buffer);
}

void MIDI_OUT_Control::sendNow (const juce::MidiBuffer& buffer)
{
    // At a rate of 1000 one position lasts one millisecond.
    sendBlockAt (buffer, SharedMidiOutput::nowMs(), 1000.0);
}

void MIDI_OUT_Control::sendDelayed (const juce::MidiBuffer& buffer, int delayMs, double sampleRate)
{
    // With a delay of 20 ms, position 441 at 44100 Hz is due 30 ms from now.
    sendBlockAt (buffer, SharedMidiOutput::nowMs() + delayMs, sampleRate);
}

void MIDI_OUT_Control::sendParameter (const ParameterChange& change)
{
    const juce::ScopedLock sl (deviceLock);

    if (output != nullptr)
        output->sendParameter (change);
}

int MIDI_OUT_Control::parametersWaiting() const
{
    const juce::ScopedLock sl (deviceLock);
    return output != nullptr ? output->parametersWaiting() : 0;
}

void MIDI_OUT_Control::sendBlockAt (const juce::MidiBuffer& buffer, double startMs, double sampleRate)
{
    const juce::ScopedLock sl (deviceLock);

    if (output != nullptr)
        output->sendBlockAt (buffer, startMs, sampleRate);
}
