#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

#include "MidiRecordRing.h"
#include "WireMessage.h"

/** The way from one instance's audio thread to the wire thread: clock and the host's MIDI
    passed through, each message with the time it is due.

    The audio thread never waits here and never allocates. When the ring is full something must
    give, but never a note off or a clock message: those the ring refuses are owed instead
    (a bit per channel and note, a count of clock ticks) and the wire thread picks them up. A
    note on the ring refuses takes its note off with it, so no note is left without its end.
    Other messages may fill only half the ring, keeping the rest for the ones that must not
    be lost.

    The port that sends through a lane owns its producer side; the wire thread reads the ring
    and takes what is owed. A lane outlives its port and may be handed to the next one. */
class TimedMessageLane
{
public:
    static constexpr int ringBytes = 1 << 16;
    /** The longest message a lane ever queues: one that fills the half of the ring that messages
        other than note offs and clock may use. A longer one is refused whole. */
    static constexpr int largestMessageBytes = ringBytes / 2 - (int) sizeof (MidiRecord);

    TimedMessageLane() = default;

    //==============================================================================================
    // Producer: one thread at a time (the instance's audio thread)

    /** Queues one message due at `dueMs`; a time that is no number means now. */
    void send (const juce::uint8* bytes, int size, double dueMs) noexcept;

    /** Forgets the note ons refused so far: a port that takes the lane over starts afresh. */
    void startProducing() noexcept { refusedNoteOns.fill (0); }

    /** Messages that were neither queued nor owed since the lane was made. */
    int refusedCount() const noexcept { return refused.load (std::memory_order_relaxed); }

    //==============================================================================================
    // Wire thread

    MidiRecordRing ring { ringBytes };

    /** Hands each owed message to `emit` (bytes, size): stop, song position, start, continue and
        reset first, then the clock ticks, then the note offs. */
    template <typename Emit>
    void takeOwed (Emit&& emit)
    {
        takeOwedSystem (emit);

        for (auto ticks = owedTicks.exchange (0, std::memory_order_acq_rel); ticks > 0; --ticks)
        {
            const juce::uint8 tick = 0xF8;
            emit (&tick, 1);
        }

        for (size_t word = 0; word < owedNoteOffs.size(); ++word)
        {
            for (auto bits = owedNoteOffs[word].exchange (0, std::memory_order_acq_rel); bits != 0; bits &= bits - 1)
            {
                const int key = (int) word * 64 + __builtin_ctzll (bits);
                const juce::uint8 noteOff[] = { (juce::uint8) (0x80 + key / 128), (juce::uint8) (key % 128), 0 };
                emit (noteOff, 3);
            }
        }
    }

    /** Latest due time the wire thread has taken from this lane (wire thread only). */
    double latestDueMs = 0.0;

    /** Whether a port sends through this lane now. */
    std::atomic<bool> inUse { false };

private:
    enum OwedSystem : std::uint32_t
    {
        owedStop = 1,
        owedStart = 2,
        owedContinue = 4,
        owedReset = 8
    };

    bool mayQueue (const juce::uint8* bytes, int size, WireMessage::Urgency urgency) noexcept;
    void owe (const juce::uint8* bytes, int size, WireMessage::Urgency urgency) noexcept;
    bool owesNoteOff (int key) const noexcept;

    template <typename Emit>
    void takeOwedSystem (Emit& emit)
    {
        const auto system = owedSystem.exchange (0, std::memory_order_acq_rel);
        const auto position = owedSongPosition.exchange (-1, std::memory_order_acq_rel);
        const auto single = [&emit] (juce::uint8 status) { emit (&status, 1); };

        if ((system & owedStop) != 0)
            single (0xFC);

        if (position >= 0)
        {
            const juce::uint8 songPosition[] = { 0xF2, (juce::uint8) (position & 0x7F), (juce::uint8) ((position >> 7) & 0x7F) };
            emit (songPosition, 3);
        }

        if ((system & owedStart) != 0)
            single (0xFA);

        if ((system & owedContinue) != 0)
            single (0xFB);

        if ((system & owedReset) != 0)
            single (0xFF);
    }

    static constexpr int keyWords = WireMessage::noteKeys / 64;

    std::array<std::atomic<std::uint64_t>, keyWords> owedNoteOffs {};
    std::atomic<std::uint32_t> owedTicks { 0 };
    std::atomic<std::uint32_t> owedSystem { 0 };
    std::atomic<std::int32_t> owedSongPosition { -1 };
    std::atomic<int> refused { 0 };

    /** Note ons refused whose note off is left out with them, until a note on of the key is
        queued (producer only). */
    std::array<std::uint64_t, keyWords> refusedNoteOns {};
};
