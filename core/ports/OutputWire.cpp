#include "OutputWire.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <limits>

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
      forms ((size_t) WaitingValueTable::slotCount),
      values ((size_t) (WaitingValueTable::slotCount + std::max (0, wireSettings.delayedValues))),
      // Pieces help only where a cable paces the port; one without takes a dump at once.
      sysExInPieces (wireSettings.sysExInPieces && std::isfinite (wireSettings.portBytesPerMs)),
      noteOffsToLeaveOut ((size_t) WireMessage::noteKeys, 0),
      sounding ((size_t) WireMessage::noteKeys, 0),
      firstNoteOn ((size_t) WireMessage::noteKeys, 0),
      scratch ((size_t) largestRecordBytes),
      ending (wireSettings.closingBytes)
{
    for (int i = (int) values.size(); --i >= 0;)
        freeValue (i);

    valuesInUse = 0;
    waitingSlots.reserve ((size_t) WaitingValueTable::slotCount);
    command.bytes.reserve ((size_t) largestRecordBytes);
    passing.bytes.reserve ((size_t) largestRecordBytes);
}

//==================================================================================================
void OutputWire::takeOffers (WaitingValueTable& table)
{
    if (closed)
        return;

    table.takeOffered ([this] (const WaitingValueTable::Offer& offer)
    {
        keepWaiting (offer.slot, offer.value, offer.dueMs, offer.epoch, offer.order);
    });
}

int OutputWire::newValue()
{
    const int index = freeValues;
    freeValues = values[(size_t) index].next;
    values[(size_t) index].next = -1;
    values[(size_t) index].previous = -1;
    return index;
}

void OutputWire::freeValue (int index)
{
    values[(size_t) index].next = freeValues;
    freeValues = index;
    --valuesInUse;
}

void OutputWire::keepWaiting (int slot, int value, double dueMs, juce::uint32 epoch, std::uint64_t order)
{
    auto& waiting = forms[(size_t) slot];
    const double due = std::isfinite (dueMs) ? dueMs : 0.0;

    // A value due no later than older ones replaces them: sent after it, they would undo it.
    // From the newest back, each removal one step: a move due now among thousands of delayed
    // values costs their number, not its square.
    while (waiting.waiting() && values[(size_t) waiting.tail].dueMs >= due)
    {
        ++valueLooks;

        if (waiting.head == waiting.tail)
        {
            forgetForm (slot);
            break;
        }

        const int before = values[(size_t) waiting.tail].previous;
        freeValue (waiting.tail);
        values[(size_t) before].next = -1;
        waiting.tail = before;
    }

    if (! waiting.waiting())
    {
        // Every parameter has room for one value: the store never refuses a first one.
        waiting.head = waiting.tail = newValue();
        ++valuesInUse;
        waitingSlots.push_back (slot);
    }
    else if (valuesInUse < settings.delayedValues && freeValues >= 0)
    {
        const int index = newValue();
        ++valuesInUse;
        values[(size_t) waiting.tail].next = index;
        values[(size_t) index].previous = waiting.tail;
        waiting.tail = index;
    }
    else
    {
        // The store is full: the value merges into the newest one waiting, and takes its time,
        // which is later.
        order = values[(size_t) waiting.tail].order;
    }

    auto& kept = values[(size_t) waiting.tail];
    kept.value = value;
    kept.dueMs = due;
    kept.epoch = epoch;
    kept.order = order;
}

void OutputWire::dropHead (int slot)
{
    auto& waiting = forms[(size_t) slot];

    if (waiting.head == waiting.tail)
    {
        forgetForm (slot);
        return;
    }

    const int head = waiting.head;
    ++valueLooks;
    waiting.head = values[(size_t) head].next;
    values[(size_t) waiting.head].previous = -1;
    freeValue (head);
}

void OutputWire::forgetForm (int slot)
{
    auto& waiting = forms[(size_t) slot];

    for (int index = waiting.head; index >= 0;)
    {
        ++valueLooks;
        const int next = values[(size_t) index].next;
        freeValue (index);
        index = next;
    }

    waiting.head = waiting.tail = -1;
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

    if (closed)
        return;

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
        lastEpochTaken = header.epoch;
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

    if (closed)
        return;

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
            ++noteOffsOwedOut;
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

    if (closed)
        return nextClosing (nowMs, bytes, size);

    leaveOutLateNotes (nowMs);

    for (;;)
    {
        const double backlog = port.backlogMs (nowMs);

        if (backlog > settings.maxBacklogMs)
            return wait (port.drainedToMs (settings.maxBacklogMs, nowMs));

        // Only system real-time messages may come between the messages of a form or a program
        // selection: a tick that falls due before the next controller has left goes first.
        if (isUnderWay())
        {
            if (const int tick = queue.firstRealTimeDue (nowMs); tick >= 0)
                return writeItem (tick, bytes, size);

            if (const double tickDue = queue.earliestRealTimeDue(); tickDue < nowMs + backlog + port.msFor (3))
                return wait (tickDue);

            if (form.slot >= 0)
                return writeForm (bytes, size);

            return passing.held ? writePassing (bytes, size) : writeCommand (bytes, size);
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
                return startPassing (item) ? writePassing (bytes, size) : writeItem (item, bytes, size);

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

        // A form cannot be cut: it waits for what is known to fall due while it would be on the
        // cable, but only for its patience, or a dense stream handed over ahead shuts it out.
        const double timedDue = queue.earliestDue (Urgency::performance);
        const double patientUntil = headOf (slot).dueMs + settings.formPatienceMs;

        if (timedDue < nowMs + backlog + port.msFor (NrpnTrimmer::largestFormBytes) && nowMs < patientUntil)
            return wait (std::min (timedDue, patientUntil));

        if (startForm (slot, nowMs))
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
    size = pieceOf (bytes, messageSizeAt (command.bytes, command.written));
    inFlightSize = size;
    return true;
}

bool OutputWire::writePassing (const juce::uint8*& bytes, int& size)
{
    inFlight = Source::passing;
    bytes = passing.bytes.data() + passing.written;
    size = pieceOf (bytes, (int) passing.bytes.size() - passing.written);
    inFlightSize = size;
    return true;
}

bool OutputWire::startPassing (int index)
{
    const auto* bytes = queue.bytesOf (index);
    const int size = queue.sizeOf (index);

    if (pieceOf (bytes, size) == size)
        return false;

    passing.bytes.assign (bytes, bytes + size);
    passing.written = 0;
    passing.held = true;
    queue.remove (index);
    return true;
}

int OutputWire::pieceOf (const juce::uint8* bytes, int size) const
{
    // Real-time bytes may stand between the bytes of a SysEx: in pieces, the clock need not wait
    // for a whole dump. No piece is shorter than four bytes, which some systems would take for a
    // short message.
    if (sysExInPieces && size > settings.sysExPieceBytes + 3 && (bytes[0] == 0xF0 || bytes[0] < 0x80))
        return std::max (4, settings.sysExPieceBytes);

    return size;
}

int OutputWire::messageSizeAt (const std::vector<juce::uint8>& bytes, int offset) const
{
    const int left = (int) bytes.size() - offset;

    // Within a SysEx sent in pieces, the rest of it up to its F7.
    if (bytes[(size_t) offset] != 0xF0 && bytes[(size_t) offset] >= 0x80)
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

    // Left out only while nothing of its key sounds: it may not be the note off it was owed for.
    if (noteOffsToLeaveOut[(size_t) key] > 0 && sounding[(size_t) key] == 0)
    {
        --noteOffsToLeaveOut[(size_t) key];
        --noteOffsOwedOut;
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
    ++noteOffsOwedOut;
    ++counts.noteOnsLeftOut;
    queue.remove (index);
}

void OutputWire::leaveOutLateNotes (double nowMs)
{
    // One look over the queue for all of them: one look per note left out would make a burst
    // cost the square of its size. From the back, so that a removal moves a message looked at.
    queue.countLooks (queue.size());

    for (int i = queue.size(); --i >= 0;)
        if (isTooLate (i, nowMs))
            leaveOutNoteOn (i);

    if (noteOffsOwedOut == 0)
        return;

    queue.countLooks (2 * queue.size());

    std::fill (firstNoteOn.begin(), firstNoteOn.end(), std::numeric_limits<std::uint64_t>::max());

    for (int i = 0; i < queue.size(); ++i)
        if (WireMessage::isNoteOn (queue.bytesOf (i), queue.sizeOf (i)))
        {
            auto& first = firstNoteOn[(size_t) WireMessage::noteKeyOf (queue.bytesOf (i))];
            first = std::min (first, queue[i].order);
        }

    for (int i = queue.size(); --i >= 0;)
    {
        if (! WireMessage::isNoteOff (queue.bytesOf (i), queue.sizeOf (i)))
            continue;

        const auto key = (size_t) WireMessage::noteKeyOf (queue.bytesOf (i));

        if (noteOffsToLeaveOut[key] > 0 && sounding[key] == 0 && firstNoteOn[key] > queue[i].order)
        {
            --noteOffsToLeaveOut[key];
            --noteOffsOwedOut;
            queue.remove (i);
        }
    }
}

void OutputWire::endEverything (double nowMs)
{
    // Only what leaves the synthesizer silent goes now: a note on not yet written never sounded,
    // and a note off, pedal or SysEx still waiting has its part in what the close writes.
    int restSize = 0;
    const auto* rest = sysExUnderWay (restSize);
    ending.plan (sounding, pedalDown, rest, restSize);
    closingUntil = nowMs + settings.closingMs;

    for (int i = queue.size(); --i >= 0;)
        queue.remove (i);

    for (const int slot : std::vector<int> (waitingSlots))
        forgetForm (slot);

    std::fill (noteOffsToLeaveOut.begin(), noteOffsToLeaveOut.end(), 0);
    noteOffsOwedOut = 0;
    form.slot = -1;
    command.held = false;
    passing.held = false;
}

const juce::uint8* OutputWire::sysExUnderWay (int& restSize) const
{
    restSize = 0;

    if (passing.held && passing.written > 0)
    {
        restSize = (int) passing.bytes.size() - passing.written;
        return passing.bytes.data() + passing.written;
    }

    // A command is a SysEx or short messages; only a SysEx can be stopped between its pieces.
    if (command.held && command.written > 0 && command.bytes.front() == 0xF0)
    {
        restSize = (int) command.bytes.size() - command.written;
        return command.bytes.data() + command.written;
    }

    return nullptr;
}

bool OutputWire::nextClosing (double nowMs, const juce::uint8*& bytes, int& size)
{
    if (! ending.next (bytes, size))
        return wait (WireQueue::never);

    // At the cable's pace while there is time; then the port's own buffer takes the rest.
    if (nowMs < closingUntil)
    {
        if (nowMs < closingRetryAt)
            return wait (closingRetryAt);

        const double backlog = port.backlogMs (nowMs);

        if (backlog > settings.maxBacklogMs)
            return wait (std::min (closingUntil, port.drainedToMs (settings.maxBacklogMs, nowMs)));
    }

    inFlight = Source::closing;
    inFlightSize = size;
    return true;
}

//==================================================================================================
bool OutputWire::commandDrops (int slot, const WaitingValue& waiting) const
{
    return command.header.kind == MidiRecord::Kind::soundReplaced
        && WaitingValueTable::isProgramParameter (slot)
        && WaitingValueTable::channelOf (slot) == command.header.channel
        && isBefore (waiting.epoch, command.header.epoch);
}

bool OutputWire::commandMayGo (double nowMs) const
{
    // The forms offered before it go first, unless it makes them pointless.
    for (const int slot : waitingSlots)
    {
        const auto& waiting = headOf (slot);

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
        // The values offered before it, oldest first; those offered after it stay.
        for (int i = (int) waitingSlots.size(); --i >= 0;)
        {
            const int slot = waitingSlots[(size_t) i];

            while (forms[(size_t) slot].waiting() && commandDrops (slot, headOf (slot)))
                dropHead (slot);
        }
    }

    // The synthesizer's values change: "the same value, send nothing" would be wrong after it.
    // A SysEx reaches every synthesizer on the cable, whatever its channel.
    if (kind == MidiRecord::Kind::synthRewritten || (kind == MidiRecord::Kind::soundReplaced && sysEx))
        trimmer.forgetAll();
    else if (kind == MidiRecord::Kind::soundReplaced)
        trimmer.forget (command.header.channel);
}

bool OutputWire::formMayGo (const WaitingValue& waiting) const
{
    // A value offered after the command waiting now goes after it, and one offered after a
    // command still in the ring waits until the command is taken.
    if (command.held)
        return isBefore (waiting.epoch, command.header.epoch);

    return ! isBefore (lastEpochTaken, waiting.epoch);
}

int OutputWire::chooseForm (double nowMs) const
{
    int chosen = -1;

    for (const int slot : waitingSlots)
    {
        const auto& waiting = headOf (slot);

        if (waiting.dueMs > nowMs || ! formMayGo (waiting))
            continue;

        // Earliest due, and of those due together the one offered first.
        if (chosen < 0)
        {
            chosen = slot;
            continue;
        }

        const auto& best = headOf (chosen);

        if (waiting.dueMs < best.dueMs || (waiting.dueMs == best.dueMs && waiting.order < best.order))
            chosen = slot;
    }

    return chosen;
}

bool OutputWire::startForm (int slot, double nowMs)
{
    // The newest value already due: the ones before it merge into it (the cable had no room for
    // them at their time).
    for (;;)
    {
        const int next = values[(size_t) forms[(size_t) slot].head].next;

        if (next < 0 || values[(size_t) next].dueMs > nowMs || ! formMayGo (values[(size_t) next]))
            break;

        dropHead (slot);
    }

    const auto waiting = headOf (slot);
    dropHead (slot);

    form.slot = slot;
    form.value = waiting.value;
    form.epoch = waiting.epoch;
    form.order = waiting.order;
    form.written = 0;
    form.size = trimmer.form (WaitingValueTable::channelOf (slot), WaitingValueTable::nrpnOf (slot), waiting.value,
                              ! WaitingValueTable::isProgramParameter (slot), form.bytes);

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
            {
                noteWritten (queue.bytesOf (inFlightIndex), queue.sizeOf (inFlightIndex));
                queue.remove (inFlightIndex);
            }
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
                trimmer.forget (WaitingValueTable::channelOf (form.slot));

                if (! forms[(size_t) form.slot].waiting())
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

        case Source::passing:
            if (accepted)
            {
                passing.written += inFlightSize;
                passing.held = passing.written < (int) passing.bytes.size();
            }
            else
            {
                // The rest would be read as data of whatever follows: the next form goes whole.
                trimmer.forgetAll();
                passing.held = false;
            }

            break;

        case Source::closing:
            // A refused one is tried again a little later, while there is time.
            if (accepted || atMs >= closingUntil)
                ending.advance();
            else
                closingRetryAt = atMs + retryMs;

            break;

        case Source::none:
            break;
    }
}

void OutputWire::noteWritten (const juce::uint8* bytes, int size)
{
    // The pedal as the far end holds it: down from 64, lifted by a value below or by a reset of
    // the controllers.
    if (size == 3 && (bytes[0] & 0xF0) == 0xB0 && (bytes[1] == 64 || bytes[1] == 121))
        pedalDown[(size_t) (bytes[0] & 0x0F)] = bytes[1] == 64 && bytes[2] >= 64;

    if (WireMessage::isNoteOn (bytes, size))
        ++sounding[(size_t) WireMessage::noteKeyOf (bytes)];
    else if (WireMessage::isNoteOff (bytes, size))
        sounding[(size_t) WireMessage::noteKeyOf (bytes)] = 0;   // a note off ends its key, as synthesizers take it
}

double OutputWire::earliestWaitingMs() const
{
    if (isUnderWay())
        return -WireQueue::never;

    double earliest = queue.earliestDue (Urgency::performance);

    for (const int slot : waitingSlots)
        earliest = std::min (earliest, headOf (slot).dueMs);

    if (command.held)
        earliest = std::min (earliest, command.header.dueMs);

    return earliest;
}
