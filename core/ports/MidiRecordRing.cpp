/*
 * Moves whole records from one writing thread to one reading thread through two byte counters that
 * run on and wrap at 2^32. Only push advances writePosition and only pop advances readPosition, so
 * neither needs a lock. The reader calls peek for the size, readBytes for the message, then pop to
 * free the room. The counters are masked only when bytes are copied.
 */
#include "MidiRecordRing.h"

#include <algorithm>
#include <cstring>

namespace
{
// Doubles from 64 up to at most 2^30, so 100 gives 128; a power of two keeps the masked offsets
// continuous when the counters wrap.
std::uint32_t roundedCapacity (int wanted)
{
    std::uint32_t size = 64;

    while ((int) size < wanted && size < (1u << 30))
        size <<= 1;

    return size;
}
}

MidiRecordRing::MidiRecordRing (int minimumBytes)
    : mask (roundedCapacity (minimumBytes) - 1)
{
    bytes.allocate ((size_t) mask + 1, true);
}

int MidiRecordRing::bytesUsed() const noexcept
{
    const auto written = writePosition.load (std::memory_order_acquire);
    const auto read = readPosition.load (std::memory_order_acquire);
    // Unsigned subtraction holds across a wrap: written 8 and read 4294967288 give 16.
    return (int) (written - read);
}

bool MidiRecordRing::push (const MidiRecord& header, const juce::uint8* message) noexcept
{
    const int needed = spaceFor (header.size);
    const auto written = writePosition.load (std::memory_order_relaxed);
    // Acquire pairs with the release in pop: the reader is done with freed bytes before they are
    // overwritten.
    const auto read = readPosition.load (std::memory_order_acquire);

    if (needed > capacity() - (int) (written - read))
        return false;

    copyIn (written, &header, (int) sizeof (MidiRecord));
    copyIn (written + (std::uint32_t) sizeof (MidiRecord), message, header.size);

    // Header and bytes become visible together.
    writePosition.store (written + (std::uint32_t) needed, std::memory_order_release);
    return true;
}

bool MidiRecordRing::peek (MidiRecord& header) const noexcept
{
    const auto read = readPosition.load (std::memory_order_relaxed);

    if (writePosition.load (std::memory_order_acquire) == read)
        return false;

    copyOut (read, &header, (int) sizeof (MidiRecord));
    return true;
}

void MidiRecordRing::readBytes (juce::uint8* destination) const noexcept
{
    MidiRecord header;

    if (peek (header))
        copyOut (readPosition.load (std::memory_order_relaxed) + (std::uint32_t) sizeof (MidiRecord), destination, header.size);
}

void MidiRecordRing::pop() noexcept
{
    MidiRecord header;

    if (! peek (header))
        return;

    const auto read = readPosition.load (std::memory_order_relaxed);
    readPosition.store (read + (std::uint32_t) spaceFor (header.size), std::memory_order_release);
}

void MidiRecordRing::copyIn (std::uint32_t at, const void* source, int count) noexcept
{
    if (count <= 0)
        return;

    const auto start = at & mask;
    // A copy may run over the end: in a ring of 64, 24 bytes at 60 split into 4 and 20.
    const auto first = std::min ((std::uint32_t) count, mask + 1 - start);
    const auto* from = static_cast<const juce::uint8*> (source);
    std::memcpy (bytes.get() + start, from, first);
    std::memcpy (bytes.get(), from + first, (size_t) count - first);
}

void MidiRecordRing::copyOut (std::uint32_t at, void* destination, int count) const noexcept
{
    if (count <= 0)
        return;

    const auto start = at & mask;
    const auto first = std::min ((std::uint32_t) count, mask + 1 - start);
    auto* to = static_cast<juce::uint8*> (destination);
    std::memcpy (to, bytes.get() + start, first);
    std::memcpy (to + first, bytes.get(), (size_t) count - first);
}
