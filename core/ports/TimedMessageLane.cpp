/*
 * Queues one thread's MIDI messages in a ring and decides what becomes of those that cannot be
 * queued. send tries the ring first; owe then records note offs and clock messages in compact
 * marks that need no ring space, and counts the rest as refused. Marks for refused note ons link
 * the calls: they make send drop the note off that would follow.
 */
#include "TimedMessageLane.h"

#include <cmath>

namespace
{
// The bit within a 64-bit word; callers pick the word with key / 64. Key 130 is bit 2 of word 2.
std::uint64_t bitOf (int key) { return std::uint64_t { 1 } << (key % 64); }
}

void TimedMessageLane::send (const juce::uint8* bytes, int size, double dueMs) noexcept
{
    // The record header holds the size in 16 bits: 65536 would wrap to 0.
    if (bytes == nullptr || size <= 0 || size > 0xFFFF)
        return;

    const auto urgency = WireMessage::urgencyOf (bytes, size);

    if (WireMessage::isNoteOff (bytes, size))
    {
        auto& refusedWord = refusedNoteOns[(size_t) (WireMessage::noteKeyOf (bytes) / 64)];
        const auto bit = bitOf (WireMessage::noteKeyOf (bytes));

        // Its note on never left: neither does the note off.
        if ((refusedWord & bit) != 0)
        {
            // The mark covers one note off; a second one for the key is sent as usual.
            refusedWord &= ~bit;
            return;
        }
    }

    MidiRecord header;
    header.dueMs = std::isfinite (dueMs) ? dueMs : juce::Time::getMillisecondCounterHiRes();
    header.size = (juce::uint16) size;

    if (mayQueue (bytes, size, urgency) && ring.push (header, bytes))
    {
        // The key's next note off ends this note now, not the one refused before it.
        if (WireMessage::isNoteOn (bytes, size))
            refusedNoteOns[(size_t) (WireMessage::noteKeyOf (bytes) / 64)] &= ~bitOf (WireMessage::noteKeyOf (bytes));

        return;
    }

    owe (bytes, size, urgency);
}

bool TimedMessageLane::mayQueue (const juce::uint8* bytes, int size, WireMessage::Urgency urgency) noexcept
{
    if (urgency != WireMessage::Urgency::performance)
        return true;

    // A note whose earlier note off is still owed would otherwise be ended by it.
    if (WireMessage::isNoteOn (bytes, size) && owesNoteOff (WireMessage::noteKeyOf (bytes)))
        return false;

    // Performance messages may fill only half the ring, so the other urgencies still find room
    // when playing is dense. With 480 of 1000 bytes used, a record of 30 is refused here.
    return ring.bytesUsed() + MidiRecordRing::spaceFor (size) <= ring.capacity() / 2;
}

bool TimedMessageLane::owesNoteOff (int key) const noexcept
{
    return (owedNoteOffs[(size_t) (key / 64)].load (std::memory_order_acquire) & bitOf (key)) != 0;
}

void TimedMessageLane::owe (const juce::uint8* bytes, int size, WireMessage::Urgency urgency) noexcept
{
    if (WireMessage::isNoteOff (bytes, size))
    {
        const int key = WireMessage::noteKeyOf (bytes);
        // One bit per key: repeated note offs merge into one, and their release velocity is not
        // kept.
        owedNoteOffs[(size_t) (key / 64)].fetch_or (bitOf (key), std::memory_order_acq_rel);
        return;
    }

    if (urgency == WireMessage::Urgency::clock)
    {
        switch (bytes[0])
        {
            // Ticks are counted, not flagged, since each one advances the tempo position.
            case 0xF8: owedTicks.fetch_add (1, std::memory_order_acq_rel); return;
            case 0xFA: owedSystem.fetch_or (owedStart, std::memory_order_acq_rel); return;
            case 0xFB: owedSystem.fetch_or (owedContinue, std::memory_order_acq_rel); return;
            case 0xFC: owedSystem.fetch_or (owedStop, std::memory_order_acq_rel); return;
            case 0xFF: owedSystem.fetch_or (owedReset, std::memory_order_acq_rel); return;
            case 0xF2:
                if (size == 3)
                {
                    // Low seven bits come first: F2 10 02 gives 16 + 2 * 128 = 272. A newer
                    // position replaces the one still owed.
                    owedSongPosition.store ((bytes[1] & 0x7F) | ((bytes[2] & 0x7F) << 7), std::memory_order_release);
                    return;
                }
                break;
            default:
                break;   // active sensing and the like carry nothing worth keeping
        }
    }

    if (WireMessage::isNoteOn (bytes, size))
    {
        const int key = WireMessage::noteKeyOf (bytes);
        // Makes send drop this key's next note off, unless a later note on gets into the ring
        // first.
        refusedNoteOns[(size_t) (key / 64)] |= bitOf (key);
    }

    refused.fetch_add (1, std::memory_order_relaxed);
}
