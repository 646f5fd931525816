#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

/** How one message travels to the wire thread. */
struct MidiRecord
{
    enum class Kind : juce::uint8
    {
        timed,             // a message due at `dueMs`, served by its urgency
        command,           // program selection or SysEx: in order, after the forms offered before it
        soundReplaced,     // a command that replaces the sound being edited on `channel`
        synthRewritten     // a command that rewrites the synthesizer's memory (a program dump)
    };

    /** On the clock of juce::Time::getMillisecondCounterHiRes. */
    double dueMs = 0.0;
    /** Commands: their place among the parameter forms (WaitingValueTable). */
    juce::uint32 epoch = 0;
    juce::uint16 size = 0;
    Kind kind = Kind::timed;
    /** Commands: the MIDI channel of the instance that sent it, 1 .. 16. */
    juce::uint8 channel = 1;
};

/** Messages from one producer to the wire thread: a ring of bytes holding records (a header
    and the message's bytes), written by one thread and read by another. Neither side waits
    for the other or allocates after construction; a record that does not fit is refused. */
class MidiRecordRing
{
public:
    /** Capacity in bytes, rounded up to a power of two. */
    explicit MidiRecordRing (int minimumBytes);

    MidiRecordRing (const MidiRecordRing&) = delete;
    MidiRecordRing& operator= (const MidiRecordRing&) = delete;

    int capacity() const noexcept { return (int) mask + 1; }
    /** Bytes in use; exact only on one side while the other is still. */
    int bytesUsed() const noexcept;
    bool isEmpty() const noexcept { return bytesUsed() == 0; }
    /** The room one message of `size` bytes takes. */
    static int spaceFor (int size) noexcept { return (int) sizeof (MidiRecord) + size; }

    /** Writer: false, and nothing written, when the record does not fit. */
    bool push (const MidiRecord& header, const juce::uint8* bytes) noexcept;

    /** Reader: the header of the oldest record; false when the ring is empty. */
    bool peek (MidiRecord& header) const noexcept;
    /** Reader: copies the oldest record's bytes (header.size of them). */
    void readBytes (juce::uint8* destination) const noexcept;
    /** Reader: takes the oldest record out. */
    void pop() noexcept;

private:
    void copyIn (std::uint32_t at, const void* source, int count) noexcept;
    void copyOut (std::uint32_t at, void* destination, int count) const noexcept;

    const std::uint32_t mask;
    juce::HeapBlock<juce::uint8> bytes;
    alignas (64) std::atomic<std::uint32_t> writePosition { 0 };
    alignas (64) std::atomic<std::uint32_t> readPosition { 0 };
};
