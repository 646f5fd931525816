/*
 * Moves single bytes in the default sequentially consistent order and whole records in relaxed
 * order, with `filled` deciding whether there is anything to read or change.
 */
#include "EditBuffer.h"

int EditBuffer::getByte (int index) const noexcept
{
    if (! juce::isPositiveAndBelow (index, recordSize) || ! isFilled())
        return 0;

    // In one order with the output's parameter offers (see SynthLink::sendParameterByte).
    return bytes[(size_t) index].load();
}

void EditBuffer::setByte (int index, int value) noexcept
{
    if (juce::isPositiveAndBelow (index, recordSize) && isFilled())
        bytes[(size_t) index].store ((juce::uint8) value);
}

void EditBuffer::setRecord (const juce::Array<juce::uint8>& source) noexcept
{
    for (int i = 0; i < recordSize; ++i)
        bytes[(size_t) i].store (source[i], std::memory_order_relaxed);

    // Stored last, with release order: a reader whose isFilled() sees true also sees the bytes
    // written above.
    filled.store (true, std::memory_order_release);
}

juce::Array<juce::uint8> EditBuffer::getRecord() const
{
    if (! isFilled())
        return {};

    juce::uint8 copy[recordSize];
    copyTo (copy);
    return juce::Array<juce::uint8> (copy, recordSize);
}

void EditBuffer::copyTo (juce::uint8 (&destination)[recordSize]) const noexcept
{
    // Read once, so one copy is never part zeros and part record.
    const bool hasRecord = isFilled();

    for (int i = 0; i < recordSize; ++i)
        destination[i] = hasRecord ? bytes[(size_t) i].load (std::memory_order_relaxed) : 0;
}
