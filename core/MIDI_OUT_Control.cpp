#include "MIDI_OUT_Control.h"

#include "MidiDeviceSeam.h"

MIDI_OUT_Control::~MIDI_OUT_Control()
{
    close();
}

void MIDI_OUT_Control::openPort (int device)
{
    close();

    if (device <= 0)
        return;

    auto opened = MidiDeviceSeam::current()->openOutput (device - 1);

    if (opened == nullptr)
        return;

    opened->startBackgroundThread();

    const juce::ScopedLock sl (deviceLock);
    output = std::move (opened);
    isOpen = true;
}

void MIDI_OUT_Control::close()
{
    std::unique_ptr<MidiOutputDevice> old;

    {
        const juce::ScopedLock sl (deviceLock);
        old = std::move (output);
        isOpen = false;
    }

    // Nobody else reaches the old device once it is out of `output`.
    if (old != nullptr)
        old->stopBackgroundThread();
}

void MIDI_OUT_Control::sendController (int channel, int controller, int value)
{
    if (channel < 1 || channel > 16)
        return;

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
    if (bytes.isEmpty() || ! isOpen)
        return;

    const juce::MidiMessage message (bytes.getRawDataPointer(), bytes.size());
    const juce::ScopedLock sl (deviceLock);

    if (output != nullptr)
        output->sendMessageNow (message);
}

void MIDI_OUT_Control::forwardFromController (const juce::MidiMessage& message)
{
    if (message.isController())
    {
        const int number = message.getControllerNumber();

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
    sendBlockAt (buffer, (double) juce::Time::getMillisecondCounter(), 1000.0);
}

void MIDI_OUT_Control::sendDelayed (const juce::MidiBuffer& buffer, int delayMs, double sampleRate)
{
    sendBlockAt (buffer, juce::Time::getMillisecondCounterHiRes() + delayMs, sampleRate);
}

void MIDI_OUT_Control::sendBlockAt (const juce::MidiBuffer& buffer, double startMs, double sampleRate)
{
    const juce::ScopedLock sl (deviceLock);

    if (output != nullptr)
        output->sendBlockOfMessages (buffer, startMs, sampleRate);
}
