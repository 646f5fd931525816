#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

#include "ClosingMessages.h"
#include "MidiRecordRing.h"
#include "PortModel.h"
#include "TimedMessageLane.h"
#include "WaitingValueTable.h"
#include "WireQueue.h"
#include "core/protocol/NrpnTrimmer.h"

/** Everything the wire thread decides: what it writes to the port next, and when.

    It holds what the producers handed over (timed messages from the lanes, the ordered messages
    of the command ring, the parameter values of the table) and gives out one message at a time,
    the port model saying when the port has room:
    - clock first, then note offs, then notes and the rest in due order, then parameter forms in
      what is left; a form is not started while a message already known is due within the
      form's time on the cable, unless the form has waited its patience already (a dense
      stream handed over ahead would otherwise shut forms out), and only clock may come between
      the controllers of a form;
    - each value of a parameter leaves at its own due time while the cable has room (delayed
      automation keeps its shape); values due together, or more than the store holds, merge
      into the latest, which never leaves before its own time;
    - program selections and SysEx in the order they were sent, after the due forms offered
      before them; a selection, or a dump that replaces the sound, drops the forms of its
      channel offered before it, and the next form on that channel is whole;
    - a SysEx goes in pieces where the device takes them, with due clock between the pieces;
    - when the cable cannot carry it all: forms merge and wait, a note on that would leave too
      late is left out with its note off, and no other note off and no clock message is lost;
      a note off is left out only while nothing of its key sounds at the far end, so it can
      never end another note's life early or leave one hanging;
    - closing, everything waiting is dropped and the synthesizer is left silent in a bounded
      number of bytes (ClosingMessages): a SysEx under way is ended, every note that sounds at
      the far end is ended (all-notes-off where its channel's note offs would not fit) and a
      pedal left down is lifted.
    The NRPN trimming sees each form as the port is given it and forgets a channel when a write
    is refused.

    Wire thread only; every time is an argument, so it runs in simulated time as well. */
class OutputWire
{
public:
    struct Settings
    {
        /** How fast the port's buffer is taken to drain; PortModel::unlimited without a cable. */
        double portBytesPerMs = PortModel::modelBytesPerMs;
        /** The most the port may hold when the wire writes to it, in ms of cable. */
        double maxBacklogMs = 1.5;
        /** A note on that cannot leave within this time after it was due is left out. */
        double lateNoteOnMs = 100.0;
        int queueCapacity = 8192;
        /** Whether the device takes a SysEx in pieces with real-time bytes between them. */
        bool sysExInPieces = true;
        /** The longest piece of a SysEx: about 5 ms of cable. */
        int sysExPieceBytes = 16;
        /** A form waits for messages known to fall due at most this long after its own time. */
        double formPatienceMs = 8.0;
        /** Parameter values waiting beyond one per parameter before values merge. */
        int delayedValues = 32768;
        /** The most a close writes, in bytes. */
        int closingBytes = ClosingMessages::defaultBoundBytes;
        /** A close writes at the cable's pace for this long at most; what is left then goes at once. */
        double closingMs = 150.0;
    };

    explicit OutputWire (Settings settings);

    /** A write that takes longer than this ends the pass. */
    static constexpr double slowWriteMs = 1.0;

    //==============================================================================================
    // Taking over, in this order each time: a value offered after a command then finds the
    // command in its ring.
    void takeOffers (WaitingValueTable& table);
    void takeCommands (MidiRecordRing& commands);
    void takeLane (TimedMessageLane& lane, double nowMs);

    /** One pass of the wire thread: takes over what waits, then writes what is due. `forEachLane`
        calls its argument with each lane; `write` (bytes, size) hands a message to the port and
        says whether the port took it; `clock` () says what time it is. */
    template <typename ForEachLane, typename Write, typename Clock>
    void pass (WaitingValueTable& table, MidiRecordRing& commands, ForEachLane&& forEachLane, Write&& write, Clock&& clock)
    {
        // A command written makes room for the ones behind it in the same pass.
        for (int round = 0; round < 64; ++round)
        {
            double now = clock();
            takeOffers (table);
            takeCommands (commands);
            forEachLane ([&] (TimedMessageLane& lane) { takeLane (lane, now); });

            const juce::uint8* bytes = nullptr;
            int size = 0;

            while (next (now, bytes, size))
            {
                // A device may return only once the message has gone: the port took it when
                // the write began.
                const double startedAt = now;
                const bool accepted = write (bytes, size);
                now = clock();
                written (accepted, startedAt);

                // A write that waited for the device: what the producers handed over meanwhile
                // (the clock above all) is taken over before anything else is written.
                if (now - startedAt > slowWriteMs)
                {
                    wakeAt = now;
                    return;
                }
            }

            if (closed || commands.isEmpty() || holdsCommand())
                return;
        }
    }

    //==============================================================================================
    // Writing
    /** The next message to write at `nowMs`; false when nothing should be written yet. */
    bool next (double nowMs, const juce::uint8*& bytes, int& size);
    /** The message `next` gave was handed to the port at `atMs` (when the write began);
        `accepted` false when the port refused it. */
    void written (bool accepted, double atMs);

    /** After `next` returned false: when it may have something. */
    double wakeAtMs() const { return wakeAt; }
    /** The earliest due time of what still waits, +infinity when nothing does. */
    double earliestWaitingMs() const;
    /** Whether an ordered message taken from the command ring is still to be written. */
    bool holdsCommand() const { return command.held; }

    /** The output closes: after taking over what waits (a note on handed over is one that may
        have sounded), everything is dropped and only what leaves the synthesizer silent is
        written (ClosingMessages), all of it due at once and through within `closingMs` of
        `nowMs`. Passes then write it; nothing more is taken over. */
    template <typename ForEachLane>
    void close (WaitingValueTable& table, MidiRecordRing& commands, ForEachLane&& forEachLane, double nowMs)
    {
        takeOffers (table);
        takeCommands (commands);
        forEachLane ([&] (TimedMessageLane& lane) { takeLane (lane, nowMs); });
        endEverything (nowMs);
        closed = true;
    }

    /** Whether anything at all still waits to be written. */
    bool isIdle() const
    {
        if (closed)
            return ending.isDone();

        return earliestWaitingMs() == WireQueue::never && form.slot < 0 && ! command.held && ! passing.held;
    }

    struct Figures
    {
        int noteOnsLeftOut = 0;     // with their note offs
        int messagesLeftOut = 0;    // other messages the queue had no room for
        int refusedWrites = 0;
    };

    const Figures& figures() const { return counts; }
    /** How many times the wire looked at a queued message so far: its work. */
    std::uint64_t messagesLookedAt() const { return queue.looks(); }
    /** How many waiting parameter values the wire stepped over or removed so far: its work on
        the values. */
    std::uint64_t valuesLookedAt() const { return valueLooks; }
    /** What the last close wrote or is writing. */
    const ClosingMessages& closingMessages() const { return ending; }

private:
    /** One value of a parameter waiting for its time. */
    struct WaitingValue
    {
        int value = 0;
        double dueMs = 0.0;
        juce::uint32 epoch = 0;
        std::uint64_t order = 0;
        int next = -1;
        int previous = -1;
    };

    /** A parameter's waiting values, oldest first (and so earliest due): indexes into `values`. */
    struct WaitingForm
    {
        int head = -1;
        int tail = -1;
        bool waiting() const { return head >= 0; }
    };

    struct FormOnTheWire
    {
        int slot = -1;
        int value = 0;
        juce::uint32 epoch = 0;
        std::uint64_t order = 0;
        juce::uint8 bytes[NrpnTrimmer::largestFormBytes] {};
        int size = 0;
        int written = 0;
    };

    struct Command
    {
        bool held = false;
        MidiRecord header;
        std::vector<juce::uint8> bytes;
        int written = 0;   // bytes of it written so far
    };

    /** A SysEx passed through, going in pieces like a command's. */
    struct Passing
    {
        bool held = false;
        std::vector<juce::uint8> bytes;
        int written = 0;
    };

    enum class Source { none, item, form, command, passing, closing };

    bool queueMessage (const juce::uint8* bytes, int size, double dueMs, bool owed);
    bool writeItem (int index, const juce::uint8*& bytes, int& size);
    bool writeForm (const juce::uint8*& bytes, int& size);
    bool writeCommand (const juce::uint8*& bytes, int& size);
    bool writePassing (const juce::uint8*& bytes, int& size);
    /** Takes the SysEx at `index` out of the queue to go in pieces; false when it goes whole. */
    bool startPassing (int index);
    /** How much of a message to write at once: all of it, or a piece of a SysEx. */
    int pieceOf (const juce::uint8* bytes, int size) const;
    /** Whether a form, command or SysEx is part written: only real-time bytes may go between. */
    bool isUnderWay() const { return form.slot >= 0 || (command.held && command.written > 0) || passing.held; }
    /** A note off, or the note on of the same key that must go before it; false to look again. */
    bool serveNoteOff (int index, double nowMs, const juce::uint8*& bytes, int& size);
    bool isTooLate (int index, double nowMs) const;
    void leaveOutNoteOn (int index);

    void leaveOutLateNotes (double nowMs);
    void noteWritten (const juce::uint8* bytes, int size);
    void endEverything (double nowMs);
    /** The bytes of a SysEx part written and not finished; null when none is under way. */
    const juce::uint8* sysExUnderWay (int& restSize) const;
    bool nextClosing (double nowMs, const juce::uint8*& bytes, int& size);

    bool commandMayGo (double nowMs) const;
    bool commandDrops (int slot, const WaitingValue& waiting) const;
    void startCommand();
    bool formMayGo (const WaitingValue& waiting) const;
    int chooseForm (double nowMs) const;
    bool startForm (int slot, double nowMs);
    void keepWaiting (int slot, int value, double dueMs, juce::uint32 epoch, std::uint64_t order);
    const WaitingValue& headOf (int slot) const { return values[(size_t) forms[(size_t) slot].head]; }
    int newValue();
    void freeValue (int index);
    void dropHead (int slot);
    void forgetForm (int slot);
    int messageSizeAt (const std::vector<juce::uint8>& bytes, int offset) const;

    bool wait (double untilMs);

    Settings settings;
    PortModel port;
    NrpnTrimmer trimmer;
    WireQueue queue;
    std::vector<WaitingForm> forms;
    std::vector<WaitingValue> values;
    int freeValues = -1;
    int valuesInUse = 0;
    std::vector<int> waitingSlots;
    FormOnTheWire form;
    Command command;
    Passing passing;
    /** The epoch of the last command taken from the ring: a value offered after a command it
        has not taken yet waits for it. */
    juce::uint32 lastEpochTaken = 0;
    bool sysExInPieces;
    /** Per channel and note: note offs to leave out, their note ons having been left out. */
    std::vector<int> noteOffsToLeaveOut;
    int noteOffsOwedOut = 0;
    /** Per channel and note: note ons written and not yet ended. */
    std::vector<int> sounding;
    /** Per channel and note, scratch of leaveOutLateNotes: the oldest note on still queued. */
    std::vector<std::uint64_t> firstNoteOn;
    std::vector<juce::uint8> scratch;
    /** Per channel: the sustain pedal written down and not yet lifted. */
    std::array<bool, 16> pedalDown {};
    ClosingMessages ending;
    double closingUntil = 0.0;
    double closingRetryAt = 0.0;
    std::uint64_t valueLooks = 0;
    bool closed = false;   // nothing more is taken over
    Source inFlight = Source::none;
    int inFlightIndex = -1;
    int inFlightSize = 0;
    double wakeAt = 0.0;
    Figures counts;
};
