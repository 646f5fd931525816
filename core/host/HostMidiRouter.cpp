#include "HostMidiRouter.h"

#include "core/ports/MIDI_OUT_Control.h"
#include "core/ports/SynthPorts.h"
#include "core/ports/TimedMessageLane.h"
#include "core/protocol/MidiCode.h"
#include "core/protocol/NrpnForm.h"

#include <utility>

namespace
{
// A buffer's event: its position and size beside the bytes.
constexpr int thruBufferBytes = TimedMessageLane::largestMessageBytes + 16;
// A departure further behind than this is not the previous block's message but a stale one
// (the output was idle meanwhile); it is then not waited for.
constexpr double largestOrderGapMs = 5000.0;

/** A status byte, then exactly the data bytes its kind has (a SysEx: data bytes up to its F7).
    A byte of 0x80 or more in a data byte's place would be read on the wire as a new status
    (0xFF is a system reset); a SysEx without its end would run into whatever follows. */
bool isWholeMessage (const juce::uint8* data, int size)
{
    if (size < 1 || data[0] < 0x80)
        return false;

    const bool sysEx = data[0] == 0xF0;

    if (sysEx && (size < 2 || data[size - 1] != 0xF7))
        return false;

    if (! sysEx && size != juce::MidiMessage::getMessageLengthFromFirstByte (data[0]))
        return false;

    const int dataEnd = sysEx ? size - 1 : size;

    for (int i = 1; i < dataEnd; ++i)
        if (data[i] >= 0x80)
            return false;

    return true;
}

bool passesThruFilter (const juce::uint8* data, int size)
{
    // Bytes that do not open with a status byte are no message at all; on the wire they would
    // be read as running status of whatever went before.
    if (! isWholeMessage (data, size))
        return false;

    if (data[0] >= 0xF0)
        return true;

    const int kind = data[0] & 0xF0;

    // Bank and program belong to the editor's own selection, and the NRPN form must reach the
    // synthesizer whole, so the host's bank selects, program changes and NRPN parts stay here.
    if (kind == 0xB0)
        return size >= 2 && ! NrpnForm::isHeldBack (data[1]);

    return kind != 0xC0;
}

double roundToNearestEven (double value)
{
    const double lower = std::floor (value);
    const double fraction = value - lower;

    if (fraction != 0.5)
        return fraction < 0.5 ? lower : lower + 1.0;

    return std::fmod (lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

bool isMidiChannel (int channelNumber)
{
    return channelNumber >= 1 && channelNumber <= 16;
}

bool isMidiDataByte (int value)
{
    return value >= 0 && value < 128;
}
}

HostMidiRouter::HostMidiRouter (SynthPorts& portsToUse, EventPoster poster)
    : ports (portsToUse), postEvent (std::move (poster))
{
    blockForHost.ensureSize (blockForHostBytes);
    thruBuffer.ensureSize ((size_t) thruBufferBytes);
}

void HostMidiRouter::resetSwitches (bool synthInToHost, bool keyboardToHost)
{
    thruInToHost = synthInToHost;
    thruKbcToHost = keyboardToHost;
    thruHostMonitor = false;
    thruHostToOut = true;
}

bool HostMidiRouter::passesThru (const juce::uint8* data, int size)
{
    return passesThruFilter (data, size);
}

void HostMidiRouter::processHostMidi (juce::MidiBuffer& hostBuffer, int numSamples, int rate)
{
    // No lock: the writers hand their messages over through hostMidi, the display events go
    // into the event queue and the switches are atomics, so the audio thread waits for nobody.
    const juce::uint32 now = millisecondCounter();
    // The output's times are on the clock its devices keep; the host stamps above are not.
    const double outputNow = juce::Time::getMillisecondCounterHiRes();
    const int delayMs = ports.currentDelayMs();
    const bool toSynth = thruHostToOut;
    const bool monitor = thruHostMonitor;

    // Positions in blockForHost are milliseconds from now; the writers' messages lie before it.
    blockForHost.clear();
    hostMidi.takeInto (blockForHost, blockForHostBytes, now);

    for (const auto event : hostBuffer)
    {
        const bool passes = passesThruFilter (event.data, event.numBytes);

        if (toSynth && passes)
            passHostMessageToSynth (event.data, event.numBytes,
                                    juce::jlimit (0, juce::jmax (0, numSamples - 1), event.samplePosition),
                                    outputNow, delayMs, rate);

        if (monitor && passes)
            HostMidiQueue::addWithoutGrowing (blockForHost, blockForHostBytes, event.data, event.numBytes, 0);

        postHostMidiBytes (event.data, event.numBytes);
    }

    hostBuffer.clear();
    spreadHostMidiOver (hostBuffer, numSamples);
    blockForHost.clear();
}

void HostMidiRouter::passHostMessageToSynth (const juce::uint8* data, int size, int position, double nowMs,
                                            int delayMs, int rate)
{
    auto* out = ports.output();

    if (out == nullptr || ! out->isOpen)
        return;

    // Cut to what fits it would be a malformed SysEx; the lane would refuse it anyway.
    if (size > TimedMessageLane::largestMessageBytes)
    {
        thruTooLong.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    // Without a sample rate a position means no time: such a message simply goes now.
    const int p = rate > 0 ? position : 0;
    const double positionsPerSecond = rate > 0 ? (double) rate : 1000.0;
    double startMs = p <= 0 ? nowMs : nowMs + delayMs;
    const double dueMs = startMs + p * 1000.0 / positionsPerSecond;

    // A message at position 0 goes without the delay; with a delay set it could otherwise
    // overtake the end of the block before (a note off ahead of its note on leaves the note
    // hanging), so it waits until what the host sent earlier has gone.
    const double behind = lastThruDueMs - dueMs;

    if (behind > 0.0 && behind < largestOrderGapMs)
        startMs += behind;

    lastThruDueMs = startMs + p * 1000.0 / positionsPerSecond;

    thruBuffer.clear();
    thruBuffer.addEvent (data, size, p);
    out->sendBlockAt (thruBuffer, startMs, positionsPerSecond);
}

void HostMidiRouter::spreadHostMidiOver (juce::MidiBuffer& hostBuffer, int numSamples)
{
    if (blockForHost.isEmpty())
        return;

    const auto first = (juce::int64) blockForHost.getFirstEventTime();
    const auto last = (juce::int64) blockForHost.getLastEventTime();
    const double stretch = numSamples / (double) juce::jmax ((juce::int64) 1, last - first + 1);
    const double lastPosition = juce::jmax (0, numSamples - 1);

    for (const auto event : blockForHost)
    {
        const double exact = roundToNearestEven ((double) (event.samplePosition - first) * stretch);
        hostBuffer.addEvent (event.data, event.numBytes, (int) juce::jlimit (0.0, lastPosition, exact));
    }
}

void HostMidiRouter::postHostMidiBytes (const juce::uint8* data, int size)
{
    if (size < 2 || data[0] < 0x80 || data[0] >= 0xF0)
        return;

    // The editor shows the host's notes, bend, controllers and programs, not its pressures. A
    // note, controller or program whose first data byte is a status byte is no message; bend
    // keeps its low seven bits.
    const int kind = data[0] & 0xF0;

    if (kind == 0xA0 || kind == 0xD0 || (kind != 0xE0 && data[1] >= 0x80))
        return;

    if (const auto code = MidiCode::packMidiBytes (data, size); code != 0)
        postEvent (code);
}

void HostMidiRouter::queueForHost (const juce::MidiMessage& message)
{
    hostMidi.add (message, millisecondCounter());
}

void HostMidiRouter::addController (int channelNumber, int controller, int value)
{
    if (isMidiChannel (channelNumber) && isMidiDataByte (controller))
        queueForHost (juce::MidiMessage::controllerEvent (channelNumber, controller, juce::jlimit (0, 127, value)));
}

void HostMidiRouter::addNoteOn (int channelNumber, int note, int noteVelocity)
{
    if (isMidiChannel (channelNumber) && isMidiDataByte (note))
        queueForHost (juce::MidiMessage::noteOn (channelNumber, note, (juce::uint8) juce::jlimit (0, 127, noteVelocity)));
}

void HostMidiRouter::addNoteOff (int channelNumber, int note)
{
    if (isMidiChannel (channelNumber) && isMidiDataByte (note))
        queueForHost (juce::MidiMessage::noteOff (channelNumber, note, (juce::uint8) 0));
}

void HostMidiRouter::addProgramChange (int channelNumber, int program)
{
    if (isMidiChannel (channelNumber) && isMidiDataByte (program))
        queueForHost (juce::MidiMessage::programChange (channelNumber, program));
}

void HostMidiRouter::addPitchBend (int channelNumber, int value)
{
    if (isMidiChannel (channelNumber))
        queueForHost (juce::MidiMessage::pitchWheel (channelNumber, juce::jlimit (0, 16383, value)));
}

void HostMidiRouter::addChannelPressure (int channelNumber, int pressure)
{
    if (isMidiChannel (channelNumber))
        queueForHost (juce::MidiMessage::channelPressureChange (channelNumber, juce::jlimit (0, 127, pressure)));
}

void HostMidiRouter::addAftertouch (int channelNumber, int note, int pressure)
{
    if (isMidiChannel (channelNumber) && isMidiDataByte (note))
        queueForHost (juce::MidiMessage::aftertouchChange (channelNumber, note, juce::jlimit (0, 127, pressure)));
}
