#include "OutputWire.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace
{
using WireMessage::Urgency;

/** A refused clock message or note off is tried again this much later. */
constexpr double retryMs = 1.0;
constexpr int largestRecordBytes = 1 << 17;

/** Epochs wrap around; what counts is which came first. */
bool isBefore (juce::uint32 a, juce::uint32 b)
{
    return (juce::int32) (a - b) < 0;
}
}

OutputWire::OutputWire (Settings wireSettings)
    : settings (wireSettings),
      port (wireSettings.portBytesPerMs),
      queue (wireSettings.queueCapacity),
      forms ((size_t) ParameterTable::slotCount),
      noteOffsToLeaveOut ((size_t) WireMessage::noteKeys, 0),
      scratch ((size_t) largestRecordBytes)
{
    waitingSlots.reserve ((size_t) ParameterTable::slotCount);
    command.bytes.reserve ((size_t) largestRecordBytes);
}

//==================================================================================================
void OutputWire::takeOffers (ParameterTable& table)
{
    table.takeOffered ([this] (const ParameterTable::Offer& offer)
    {
        keepWaiting (offer.slot, offer.value, offer.dueMs, offer.epoch, offer.order);
    });
}

void OutputWire::keepWaiting (int slot, int value, double dueMs, juce::uint32 epoch, std::uint64_t order)
{
    auto& waiting = forms[(size_t) slot];
    const double due = std::isfinite (dueMs) ? dueMs : 0.0;

    // The latest value wins, and goes no later than the value it replaces was due: a steady
    // stream of delayed values would otherwise be held back for ever.
    if (! waiting.waiting)
    {
        waiting.waiting = true;
        waiting.dueMs = due;
        waiting.order = order;
        waitingSlots.push_back (slot);
    }
    else
    {
        waiting.dueMs = std::min (waiting.dueMs, due);
        waiting.order = std::min (waiting.order, order);
    }

    waiting.value = value;
    waiting.epoch = epoch;
}

void OutputWire::forgetForm (int slot)
{
    forms[(size_t) slot].waiting = false;
    const auto at = std::find (waitingSlots.begin(), waitingSlots.end(), slot);

    if (at != waitingSlots.end())
    {
        *at = waitingSlots.back();
        waitingSlots.pop_back();
    }
}

void OutputWire::takeCommands (MidiRecordRing& commands)
{
    MidiRecord header;

    // A command waits on the wire side until it is written; the ones behind it wait in the ring.
    while (! command.held && commands.peek (header))
    {
        if (header.kind == MidiRecord::Kind::timed)
        {
            commands.readBytes (scratch.data());

            if (! queueMessage (scratch.data(), header.size, header.dueMs, false))
                return;

            commands.pop();
            continue;
        }

        command.header = header;
        command.bytes.resize (header.size);
        commands.readBytes (command.bytes.data());
        command.written = 0;
        command.held = header.size > 0;
        commands.pop();
    }
}

void OutputWire::takeLane (TimedMessageLane& lane, double nowMs)
{
    MidiRecord header;

    while (lane.ring.peek (header))
    {
        lane.ring.readBytes (scratch.data());

        // What is owed came after everything still in the ring: it waits until the ring is empty.
        if (! queueMessage (scratch.data(), header.size, header.dueMs, false))
            return;

        lane.latestDueMs = std::max (lane.latestDueMs, header.dueMs);
        lane.ring.pop();
    }

    const double due = std::max (nowMs, lane.latestDueMs);
    lane.takeOwed ([&] (const juce::uint8* bytes, int size) { queueMessage (bytes, size, due, true); });
}

bool OutputWire::queueMessage (const juce::uint8* bytes, int size, double dueMs, bool owed)
{
    if (size <= 0)
        return true;

    if (! owed && queue.size() >= queue.capacity())
        return false;

    // The last quarter is kept for the messages that must not be lost.
    if (! owed && WireMessage::urgencyOf (bytes, size) == Urgency::performance && queue.size() >= queue.capacity() / 4 * 3)
    {
        if (WireMessage::isNoteOn (bytes, size))
        {
            ++noteOffsToLeaveOut[(size_t) WireMessage::noteKeyOf (bytes)];
            ++counts.noteOnsLeftOut;
        }
        else
        {
            ++counts.messagesLeftOut;
        }

        return true;
    }

    queue.add (bytes, size, std::isfinite (dueMs) ? dueMs : 0.0);
    return true;
}

//==================================================================================================
bool OutputWire::next (double nowMs, const juce::uint8*& bytes, int& size)
{
    inFlight = Source::none;

    for (;;)
    {
        const double backlog = port.backlogMs (nowMs);

        if (backlog > settings.maxBacklogMs)
            return wait (port.drainedToMs (settings.maxBacklogMs, nowMs));

        // Only system real-time messages may come between the messages of a form or a program
        // selection: a tick that falls due before the next controller has left goes first.
        if (form.slot >= 0 || (command.held && command.written > 0))
        {
            if (const int tick = queue.firstRealTimeDue (nowMs); tick >= 0)
                return writeItem (tick, bytes, size);

            if (const double tickDue = queue.earliestRealTimeDue(); tickDue < nowMs + backlog + port.msFor (3))
                return wait (tickDue);

            return form.slot >= 0 ? writeForm (bytes, size) : writeCommand (bytes, size);
        }

        if (const int clock = queue.firstDue (Urgency::clock, nowMs); clock >= 0)
            return writeItem (clock, bytes, size);

        if (const int noteOff = queue.firstDue (Urgency::noteOff, nowMs); noteOff >= 0)
        {
            if (serveNoteOff (noteOff, nowMs, bytes, size))
                return true;

            continue;
        }

        const int item = queue.firstDue (Urgency::performance, nowMs);
        const bool commandReady = command.held && command.header.dueMs <= nowMs && commandMayGo (nowMs);

        if (item >= 0 && ! (commandReady && command.header.dueMs < queue[item].dueMs))
        {
            if (! isTooLate (item, nowMs))
                return writeItem (item, bytes, size);

            leaveOutNoteOn (item);
            continue;
        }

        if (commandReady)
        {
            startCommand();
            return writeCommand (bytes, size);
        }

        const int slot = chooseForm (nowMs);

        if (slot < 0)
            return wait (earliestWaitingMs());

        // A form cannot be cut: it waits for what is known to fall due while it would be on the cable.
        const double timedDue = queue.earliestDue (Urgency::performance);

        if (timedDue < nowMs + backlog + port.msFor (NrpnTrimmer::largestFormBytes))
            return wait (timedDue);

        if (startForm (slot))
            return writeForm (bytes, size);
    }
}

bool OutputWire::wait (double untilMs)
{
    wakeAt = untilMs;
    return false;
}

bool OutputWire::writeItem (int index, const juce::uint8*& bytes, int& size)
{
    inFlight = Source::item;
    inFlightIndex = index;
    bytes = queue.bytesOf (index);
    size = queue.sizeOf (index);
    inFlightSize = size;
    return true;
}

bool OutputWire::writeForm (const juce::uint8*& bytes, int& size)
{
    inFlight = Source::form;
    bytes = form.bytes + form.written;
    size = 3;
    inFlightSize = size;
    return true;
}

bool OutputWire::writeCommand (const juce::uint8*& bytes, int& size)
{
    inFlight = Source::command;
    bytes = command.bytes.data() + command.written;
    size = messageSizeAt (command.bytes, command.written);
    inFlightSize = size;
    return true;
}

int OutputWire::messageSizeAt (const std::vector<juce::uint8>& bytes, int offset) const
{
    const int left = (int) bytes.size() - offset;

    if (bytes[(size_t) offset] != 0xF0)
        return juce::jlimit (1, left, juce::MidiMessage::getMessageLengthFromFirstByte (bytes[(size_t) offset]));

    const auto end = std::find (bytes.begin() + offset, bytes.end(), (juce::uint8) 0xF7);
    return end == bytes.end() ? left : (int) (end - (bytes.begin() + offset)) + 1;
}

bool OutputWire::serveNoteOff (int index, double nowMs, const juce::uint8*& bytes, int& size)
{
    const int key = WireMessage::noteKeyOf (queue.bytesOf (index));

    // A note off never overtakes the note on it ends, nor what its channel had before it.
    if (const int before = queue.mustPrecede (index); before >= 0)
    {
        if (! isTooLate (before, nowMs))
            return writeItem (before, bytes, size);

        leaveOutNoteOn (before);
        return false;
    }

    if (noteOffsToLeaveOut[(size_t) key] > 0)
    {
        --noteOffsToLeaveOut[(size_t) key];
        queue.remove (index);
        return false;
    }

    return writeItem (index, bytes, size);
}

bool OutputWire::isTooLate (int index, double nowMs) const
{
    return WireMessage::isNoteOn (queue.bytesOf (index), queue.sizeOf (index))
        && nowMs - queue[index].dueMs > settings.lateNoteOnMs;
}

void OutputWire::leaveOutNoteOn (int index)
{
    ++noteOffsToLeaveOut[(size_t) WireMessage::noteKeyOf (queue.bytesOf (index))];
    ++counts.noteOnsLeftOut;
    queue.remove (index);
}

//==================================================================================================
bool OutputWire::commandDrops (int slot, const WaitingForm& waiting) const
{
    return command.header.kind == MidiRecord::Kind::soundReplaced
        && ParameterTable::isProgramParameter (slot)
        && ParameterTable::channelOf (slot) == command.header.channel
        && isBefore (waiting.epoch, command.header.epoch);
}

bool OutputWire::commandMayGo (double nowMs) const
{
    // The forms offered before it go first, unless it makes them pointless.
    for (const int slot : waitingSlots)
    {
        const auto& waiting = forms[(size_t) slot];

        if (waiting.dueMs <= nowMs && isBefore (waiting.epoch, command.header.epoch) && ! commandDrops (slot, waiting))
            return false;
    }

    return true;
}

void OutputWire::startCommand()
{
    const auto kind = command.header.kind;
    const bool sysEx = command.bytes.front() == 0xF0;

    if (kind == MidiRecord::Kind::soundReplaced)
    {
        for (int i = (int) waitingSlots.size(); --i >= 0;)
        {
            const int slot = waitingSlots[(size_t) i];

            if (commandDrops (slot, forms[(size_t) slot]))
                forgetForm (slot);
        }
    }

    // The synthesizer's values change: "the same value, send nothing" would be wrong after it.
    // A SysEx reaches every synthesizer on the cable, whatever its channel.
    if (kind == MidiRecord::Kind::synthRewritten || (kind == MidiRecord::Kind::soundReplaced && sysEx))
        trimmer.forgetAll();
    else if (kind == MidiRecord::Kind::soundReplaced)
        trimmer.forget (command.header.channel);
}

bool OutputWire::formMayGo (const WaitingForm& waiting) const
{
    // A value offered after the command waiting now goes after it.
    return ! command.held || isBefore (waiting.epoch, command.header.epoch);
}

int OutputWire::chooseForm (double nowMs) const
{
    int chosen = -1;

    for (const int slot : waitingSlots)
    {
        const auto& waiting = forms[(size_t) slot];

        if (waiting.dueMs > nowMs || ! formMayGo (waiting))
            continue;

        // Earliest due, and of those due together the one offered first.
        if (chosen < 0)
        {
            chosen = slot;
            continue;
        }

        const auto& best = forms[(size_t) chosen];

        if (waiting.dueMs < best.dueMs || (waiting.dueMs == best.dueMs && waiting.order < best.order))
            chosen = slot;
    }

    return chosen;
}

bool OutputWire::startForm (int slot)
{
    const auto waiting = forms[(size_t) slot];
    forgetForm (slot);

    form.slot = slot;
    form.value = waiting.value;
    form.epoch = waiting.epoch;
    form.order = waiting.order;
    form.written = 0;
    form.size = trimmer.form (ParameterTable::channelOf (slot), ParameterTable::nrpnOf (slot), waiting.value,
                              ! ParameterTable::isProgramParameter (slot), form.bytes);

    // Nothing to send: the synthesizer has it.
    if (form.size == 0)
        form.slot = -1;

    return form.slot >= 0;
}

//==================================================================================================
void OutputWire::written (bool accepted, double atMs)
{
    const auto source = inFlight;
    inFlight = Source::none;

    if (accepted)
        port.written (inFlightSize, atMs);
    else
        ++counts.refusedWrites;

    switch (source)
    {
        case Source::item:
        {
            const auto urgency = queue[inFlightIndex].urgency;

            if (accepted)
                queue.remove (inFlightIndex);
            else if (urgency != Urgency::performance)
                queue.postpone (inFlightIndex, atMs + retryMs);
            else if (WireMessage::isNoteOn (queue.bytesOf (inFlightIndex), queue.sizeOf (inFlightIndex)))
                leaveOutNoteOn (inFlightIndex);
            else
                queue.remove (inFlightIndex);

            break;
        }

        case Source::form:
            if (accepted)
            {
                form.written += 3;

                if (form.written >= form.size)
                    form.slot = -1;
            }
            else
            {
                // The synthesizer may have a cut form: the next one is whole, and this value goes again.
                trimmer.forget (ParameterTable::channelOf (form.slot));

                if (! forms[(size_t) form.slot].waiting)
                    keepWaiting (form.slot, form.value, atMs + retryMs, form.epoch, form.order);

                form.slot = -1;
            }

            break;

        case Source::command:
            if (accepted)
            {
                command.written += inFlightSize;
                command.held = command.written < (int) command.bytes.size();
            }
            else
            {
                if (command.bytes.front() == 0xF0)
                    trimmer.forgetAll();
                else
                    trimmer.forget (command.header.channel);

                command.held = false;
            }

            break;

        case Source::none:
            break;
    }
}

double OutputWire::earliestWaitingMs() const
{
    if (form.slot >= 0 || (command.held && command.written > 0))
        return -WireQueue::never;

    double earliest = queue.earliestDue (Urgency::performance);

    for (const int slot : waitingSlots)
        earliest = std::min (earliest, forms[(size_t) slot].dueMs);

    if (command.held)
        earliest = std::min (earliest, command.header.dueMs);

    return earliest;
}
