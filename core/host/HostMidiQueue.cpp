#include "HostMidiQueue.h"

namespace
{
// One message in 64 bits: the stamp above, the byte count and up to three bytes below.
std::uint64_t pack (const juce::uint8* bytes, int size, juce::uint32 stampMs)
{
    std::uint64_t item = (std::uint64_t) stampMs << 32 | (std::uint64_t) size << 24;

    for (int i = 0; i < size; ++i)
        item |= (std::uint64_t) bytes[i] << (16 - 8 * i);

    return item;
}

juce::uint32 stampOf (std::uint64_t item) { return (juce::uint32) (item >> 32); }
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

    return ring.pushKeepingNewest (pack (bytes, size, stampMs), capacity);
}

bool HostMidiQueue::add (const juce::MidiMessage& message, juce::uint32 stampMs) noexcept
{
    return add (message.getRawData(), message.getRawDataSize(), stampMs);
}

void HostMidiQueue::takeInto (juce::MidiBuffer& destination, size_t reservedBytes, juce::uint32 originMs) noexcept
{
    taken.clear();
    std::uint64_t item = 0;

    while ((int) taken.size() < capacity && ring.tryPop (item))
        taken.push_back (item);

    if (taken.empty())
        return;

    auto newest = stampOf (taken.front());

    for (const auto waiting : taken)
        if (msBetween (newest, stampOf (waiting)) > 0)
            newest = stampOf (waiting);

    for (const auto waiting : taken)
    {
        const auto stamp = stampOf (waiting);

        if (msBetween (stamp, newest) > maxAgeMs)
            continue;

        juce::uint8 bytes[3];
        unpack (waiting, bytes);
        addWithoutGrowing (destination, reservedBytes, bytes, sizeOf (waiting), msBetween (originMs, stamp));
    }
}

bool HostMidiQueue::addWithoutGrowing (juce::MidiBuffer& buffer, size_t reservedBytes,
                                       const juce::uint8* bytes, int size, int position) noexcept
{
    if ((size_t) (buffer.data.size() + size + bufferEventOverhead) > reservedBytes)
        return false;

    buffer.addEvent (bytes, size, position);
    return true;
}
