#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/** The record of the program being edited, whose single bytes may be read and written from any
    thread without a lock.

    The host's parameter calls read and write one byte at a time, often on its audio thread,
    while the message thread and the host's chunk calls copy whole records in and out and may
    allocate while they do. Each byte is an atomic of its own, so a one-byte access never waits;
    copies of the whole record are kept apart from each other by their owner (Bank_Program's
    lock). A byte written while a whole record is copied lands before or after that copy,
    never in between.

    Until a whole record is set the buffer is empty: bytes read as 0 and one-byte writes are
    ignored. */
class EditBuffer
{
public:
    static constexpr int recordSize = 256;

    EditBuffer() = default;

    bool isFilled() const noexcept { return filled.load (std::memory_order_acquire); }

    /** 0 outside the record or while it is empty. */
    int getByte (int index) const noexcept;
    /** Ignored outside the record or while it is empty. */
    void setByte (int index, int value) noexcept;

    /** The first 256 bytes of `source`, missing ones as 0; the buffer is filled afterwards. */
    void setRecord (const juce::Array<juce::uint8>& source) noexcept;
    /** The 256 bytes, or nothing while the buffer is empty. */
    juce::Array<juce::uint8> getRecord() const;
    /** Copies the 256 bytes into `destination` (all 0 while empty). */
    void copyTo (juce::uint8 (&destination)[recordSize]) const noexcept;

private:
    std::array<std::atomic<juce::uint8>, recordSize> bytes {};
    std::atomic<bool> filled { false };

    JUCE_DECLARE_NON_COPYABLE (EditBuffer)
};
