/*
 * Hands messages to a shared device by three routes: timed short messages, ordered commands
 * (program selections and SysEx), and parameter changes. Blocks from the audio thread go to this
 * instance's own lane instead of the device's common entry. Every send passes through
 * withConnection, which counts the sender in `users` while it holds the connection; close relies
 * on that count before it deletes the connection. Arguments are checked or masked before the
 * hand-over, and what is refused is dropped without a report.
 */
#include "MIDI_OUT_Control.h"

#include "core/protocol/NrpnForm.h"
#include "core/protocol/SysExFrame.h"

#include <cmath>
#include <limits>
#include <thread>

namespace
{
/** The synthesizer's dumps: an edit-buffer dump replaces the sound, a program dump a program. */
MidiRecord::Kind kindOfSysEx (const juce::Array<juce::uint8>& bytes)
{
    if (SysExFrame::isDumpOf (bytes, SysExFrame::editBufferDump))
        return MidiRecord::Kind::soundReplaced;

    if (SysExFrame::isDumpOf (bytes, SysExFrame::programDump))
        return MidiRecord::Kind::synthRewritten;

    return MidiRecord::Kind::command;
}
}

MIDI_OUT_Control::MIDI_OUT_Control (const std::atomic<int>* channel)
    : channelOfInstance (channel)
{
}

MIDI_OUT_Control::~MIDI_OUT_Control()
{
    close();
}

void MIDI_OUT_Control::openPort (int device)
{
    // Closing comes first, so a device of 0 or a failed open leaves the port closed, not on the
    // old device.
    close();

    if (device <= 0)
        return;

    auto opened = SharedMidiOutput::open (device - 1);

    if (opened == nullptr)
        return;

    auto* lane = &opened->claimLane();
    // The lane is claimed before the pointer is stored: a sender on another thread may use the
    // connection as soon as it is visible.
    output.store (new Connection { std::move (opened), lane });
    isOpen = true;
}

void MIDI_OUT_Control::close()
{
    // The pointer is cleared before the count is read, and senders raise the count before they
    // load the pointer. A sender therefore either finds null or is counted and waited for; with
    // either order reversed, one could still use a deleted connection.
    auto* old = output.exchange (nullptr);
    isOpen = false;

    // A sender that found the old device is still using it: it does so for a few instructions.
    while (users.load() != 0)
        std::this_thread::yield();

    if (old == nullptr)
        return;

    // The device closes with the last instance that holds it.
    old->output->releaseLane (*old->lane);
    delete old;
}

int MIDI_OUT_Control::instanceChannel() const
{
    // A channel outside the range is limited, not refused: 0 gives 1 and 20 gives 16.
    return channelOfInstance != nullptr ? juce::jlimit (1, 16, channelOfInstance->load()) : 1;
}

//==================================================================================================
void MIDI_OUT_Control::sendController (int channel, int controller, int value)
{
    if (channel < 1 || channel > 16)
        return;

    // Controller and value keep their low seven bits, so a value of 200 is sent as 72.
    sendShortNow (juce::MidiMessage::controllerEvent (channel, controller & 0x7F, value & 0x7F));
}

void MIDI_OUT_Control::sendProgramChange (int channel, int program)
{
    if (channel < 1 || channel > 16 || program < 0 || program >= 128)
        return;

    // The status byte counts channels from 0: channel 3 gives C2.
    const juce::uint8 bytes[] = { (juce::uint8) (0xC0 + channel - 1), (juce::uint8) program };
    sendOrdered (MidiRecord::Kind::soundReplaced, channel, bytes, 2);
}

void MIDI_OUT_Control::sendProgramSelection (int channel, int bank, int program)
{
    if (channel < 1 || channel > 16 || program < 0 || program >= 128)
        return;

    juce::uint8 bytes[NrpnForm::programSelectionBytes];
    const int size = NrpnForm::writeProgramSelection (channel, bank, program, bytes);
    sendOrdered (MidiRecord::Kind::soundReplaced, channel, bytes, size);
}

void MIDI_OUT_Control::sendSysEx (const juce::Array<juce::uint8>& bytes)
{
    if (bytes.size() < 2 || bytes.getFirst() != 0xF0 || bytes.getLast() != 0xF7 || bytes.size() > 0xFFFF)
        return;

    // A byte of 80 hex or more is a status byte, real-time bytes included; one of them refuses the
    // whole message before anything is handed over.
    for (int i = 1; i < bytes.size() - 1; ++i)
        if (bytes[i] >= 0x80)
            return;

    sendOrdered (kindOfSysEx (bytes), instanceChannel(), bytes.getRawDataPointer(), bytes.size());
}

void MIDI_OUT_Control::sendOrdered (MidiRecord::Kind kind, int channel, const juce::uint8* bytes, int size)
{
    withConnection ([&] (const Connection& open) { open.output->sendCommand (kind, channel, bytes, size); });
}

void MIDI_OUT_Control::forwardFromController (const juce::MidiMessage& message)
{
    if (message.isController())
    {
        // An NRPN is spread over several controller messages, so one from the keyboard between
        // those of a parameter form could redirect its value to another parameter.
        if (NrpnForm::isNrpnController (message.getControllerNumber()))
            return;
    }

    sendShortNow (message);
}

void MIDI_OUT_Control::sendShortNow (const juce::MidiMessage& message)
{
    withConnection ([&] (const Connection& open)
    {
        open.output->sendTimed (message.getRawData(), message.getRawDataSize(), SharedMidiOutput::nowMs());
    });
}

void MIDI_OUT_Control::sendNow (const juce::MidiBuffer& buffer)
{
    // The clock is read once for the whole buffer, so the events keep their spacing.
    const double now = SharedMidiOutput::nowMs();

    withConnection ([&] (const Connection& open)
    {
        for (const auto event : buffer)
            open.output->sendTimed (event.data, event.numBytes, now + event.samplePosition);
    });
}

void MIDI_OUT_Control::sendDelayed (const juce::MidiBuffer& buffer, int delayMs, double sampleRate)
{
    sendBlockAt (buffer, SharedMidiOutput::nowMs() + delayMs, sampleRate);
}

void MIDI_OUT_Control::sendBlockAt (const juce::MidiBuffer& buffer, double startMs, double sampleRate)
{
    const double start = std::isfinite (startMs) ? startMs : SharedMidiOutput::nowMs();
    // At 48000 Hz a position is 1/48 ms, so position 480 is due 10 ms after the start. Without a
    // usable rate, positions count as milliseconds.
    const double msPerPosition = std::isfinite (sampleRate) && sampleRate > 0.0 ? 1000.0 / sampleRate : 1.0;

    withConnection ([&] (const Connection& open)
    {
        for (const auto event : buffer)
            open.lane->send (event.data, event.numBytes, start + event.samplePosition * msPerPosition);
    });
}

void MIDI_OUT_Control::sendParameter (const ParameterChange& change)
{
    withConnection ([&] (const Connection& open) { open.output->offerParameter (change); });
}

bool MIDI_OUT_Control::waitUntilWritten (int timeoutMs)
{
    std::shared_ptr<SharedMidiOutput> device;
    // Only the shared pointer is copied here, and the wait comes after the sender count has
    // dropped; waiting inside would hold up close for as long as the timeout. The copy keeps the
    // device alive meanwhile. A closed port has nothing to write and gives true.
    withConnection ([&] (const Connection& open) { device = open.output; });
    return device == nullptr || device->waitUntilWritten (std::numeric_limits<double>::infinity(), timeoutMs);
}
