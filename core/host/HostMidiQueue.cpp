/*
 * Carries short MIDI messages from the writers to the audio block as single 64-bit words, so that
 * each passes through the ring in one atomic step. Adding to a full ring pushes out the oldest
 * word, and a note off lost that way survives as a bit in owedNoteOffs. Taking drains the ring
 * into a scratch vector, writes the owed note offs first, then the waiting messages that are not
 * too old.
 */
#include "HostMidiQueue.h"

namespace
{
// One message in 64 bits: the stamp above, the byte count and up to three bytes below.
std::uint64_t pack (const juce::uint8* bytes, int size, juce::uint32 stampMs)
{
    // For example, the bytes 90 3C 64 stamped 5 become 0x0000000503903C64: stamp, size 3, then the
    // bytes from the top down.
    std::uint64_t item = (std::uint64_t) stampMs << 32 | (std::uint64_t) size << 24;

    for (int i = 0; i < size; ++i)
        item |= (std::uint64_t) bytes[i] << (16 - 8 * i);

    return item;
}

juce::uint32 stampOf (std::uint64_t item) { return (juce::uint32) (item >> 32); }

bool isNoteOff (const juce::uint8* bytes, int size)
{
    // A note on with velocity 0 counts as a note off, as MIDI defines it.
    const int kind = bytes[0] & 0xF0;
    return size == 3 && (kind == 0x80 || (kind == 0x90 && bytes[2] == 0));
}
int sizeOf (std::uint64_t item) { return (int) ((item >> 24) & 0xFF); }

void unpack (std::uint64_t item, juce::uint8 (&bytes)[3])
{
    for (int i = 0; i < 3; ++i)
        bytes[i] = (juce::uint8) (item >> (16 - 8 * i));
}

// Millisecond stamps wrap after 49 days; their order is their signed difference.
std::int32_t msBetween (juce::uint32 from, juce::uint32 to) { return (std::int32_t) (to - from); }

// What a MidiBuffer stores beside each message's bytes: its position and its length.
constexpr int bufferEventOverhead = (int) (sizeof (std::int32_t) + sizeof (std::uint16_t));
}

HostMidiQueue::HostMidiQueue()
{
    taken.reserve ((size_t) capacity);
}

bool HostMidiQueue::add (const juce::uint8* bytes, int size, juce::uint32 stampMs) noexcept
{
    if (bytes == nullptr || size < 1 || size > 3)
        return false;

    const auto item = pack (bytes, size, stampMs);
    std::uint64_t dropped = 0;

    // The oldest gives way, but a note off only to the owed bits.
    for (int tries = 0; tries <= capacity; ++tries)
    {
        // Several writers may refill the ring between the pop and the push, so the attempts are
        // bounded.
        while (ring.size() >= capacity && ring.tryPop (dropped))
            oweIfNoteOff (dropped);

        if (ring.tryPush (item))
            return true;

        if (ring.tryPop (dropped))
            oweIfNoteOff (dropped);
    }

    // Every attempt failed, so the new message itself is dropped, and it too is owed if it is a
    // note off.
    oweIfNoteOff (item);
    return false;
}

void HostMidiQueue::oweIfNoteOff (std::uint64_t item) noexcept
{
    juce::uint8 bytes[3];
    unpack (item, bytes);

    if (! isNoteOff (bytes, sizeOf (item)))
        return;

    // Channel nibble 2 and note 60 give key 316, which is bit 60 of word 4; takeOwedInto reverses
    // this.
    const int key = (bytes[0] & 0x0F) * 128 + (bytes[1] & 0x7F);
    owedNoteOffs[(size_t) (key / 64)].fetch_or (std::uint64_t { 1 } << (key % 64), std::memory_order_acq_rel);
}

void HostMidiQueue::takeOwedInto (juce::MidiBuffer& destination, size_t reservedBytes, int position) noexcept
{
    for (size_t word = 0; word < owedNoteOffs.size(); ++word)
    {
        // The exchange takes the whole word at once, so a bit set meanwhile waits for the next
        // take. Each pass handles the lowest set bit, then clears it from the local copy.
        for (auto bits = owedNoteOffs[word].exchange (0, std::memory_order_acq_rel); bits != 0; bits &= bits - 1)
        {
            const int key = (int) word * 64 + __builtin_ctzll (bits);
            const juce::uint8 noteOff[] = { (juce::uint8) (0x80 + key / 128), (juce::uint8) (key % 128), 0 };

            // No room in this block: the next one takes it.
            if (! addWithoutGrowing (destination, reservedBytes, noteOff, 3, position))
                owedNoteOffs[word].fetch_or (bits & (~bits + 1), std::memory_order_acq_rel);
        }
    }
}

bool HostMidiQueue::add (const juce::MidiMessage& message, juce::uint32 stampMs) noexcept
{
    return add (message.getRawData(), message.getRawDataSize(), stampMs);
}

void HostMidiQueue::takeInto (juce::MidiBuffer& destination, size_t reservedBytes, juce::uint32 originMs) noexcept
{
    taken.clear();
    std::uint64_t item = 0;

    // The count limit keeps the vector within its reserved size and ends the loop even while
    // writers keep adding.
    while ((int) taken.size() < capacity && ring.tryPop (item))
        taken.push_back (item);

    // What gave way was older than anything that waits: it goes first.
    takeOwedInto (destination, reservedBytes, taken.empty() ? 0 : msBetween (originMs, stampOf (taken.front())));

    if (taken.empty())
        return;

    // Callers supply the stamps, so the message queued last need not carry the newest one.
    auto newest = stampOf (taken.front());

    for (const auto waiting : taken)
        if (msBetween (newest, stampOf (waiting)) > 0)
            newest = stampOf (waiting);

    for (const auto waiting : taken)
    {
        const auto stamp = stampOf (waiting);

        juce::uint8 bytes[3];
        unpack (waiting, bytes);

        // With the newest stamp at 2000, a message from 1500 still goes out and one from 1499 does
        // not, unless it is a note off.
        if (msBetween (stamp, newest) > maxAgeMs && ! isNoteOff (bytes, sizeOf (waiting)))
            continue;

        addWithoutGrowing (destination, reservedBytes, bytes, sizeOf (waiting), msBetween (originMs, stamp));
    }
}

bool HostMidiQueue::addWithoutGrowing (juce::MidiBuffer& buffer, size_t reservedBytes,
                                       const juce::uint8* bytes, int size, int position) noexcept
{
    // A three-byte message needs 3 + 6 = 9 bytes; checking beforehand keeps addEvent from
    // allocating on the audio thread.
    if ((size_t) (buffer.data.size() + size + bufferEventOverhead) > reservedBytes)
        return false;

    buffer.addEvent (bytes, size, position);
    return true;
}
