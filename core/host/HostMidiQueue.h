#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "LockFreeRing.h"

/** MIDI the plug-in has for the host, waiting for the next audio block.

    Written on the message thread (the on-screen keyboard and wheels, and the synthesizer's and
    keyboard controller's messages passed on to the host) and taken by the audio thread at the
    start of each block. Neither side waits for the other or allocates: the messages travel
    through a ring of fixed size, each stamped with the millisecond it was queued, and when the
    ring is full the oldest gives way; a note off that gives way is owed instead (a bit per
    channel and note) and goes to the host with the next block, ahead of what waited, so that
    no note the host was given is left sounding.

    Whatever else waited more than `maxAgeMs` behind the newest message when the block takes
    them is left out: the host had stopped processing blocks, and notes played late in a burst
    would only do harm. A note off is never too old. */
class HostMidiQueue
{
public:
    static constexpr int capacity = 1024;
    static constexpr int maxAgeMs = 500;
    /** What `takeInto` can add at most (what waits and every note off owed), in a MidiBuffer's own bytes. */
    static constexpr int largestTakeBytes = (capacity + 16 * 128) * (3 + 6);

    HostMidiQueue();

    /** A short message of one to three bytes, stamped in milliseconds; anything else is refused. */
    bool add (const juce::uint8* bytes, int size, juce::uint32 stampMs) noexcept;
    bool add (const juce::MidiMessage& message, juce::uint32 stampMs) noexcept;

    /** Moves every waiting message into `destination`, oldest first, at the position of its
        stamp counted from `originMs` (earlier stamps give negative positions), leaving out
        what waited too long. `reservedBytes` is what the destination was given with
        ensureSize: only what fits in it is added, so the destination never grows.
        One taker at a time (the audio thread, or a host thread while no block runs). */
    void takeInto (juce::MidiBuffer& destination, size_t reservedBytes, juce::uint32 originMs) noexcept;

    /** Drops everything that waits. */
    void clear() noexcept { ring.clear(); }

    /** How many messages wait; exact only while no other thread adds or takes. */
    int size() const noexcept { return ring.size(); }
    bool isEmpty() const noexcept { return ring.isEmpty(); }

    /** Adds the message when it fits in the `reservedBytes` the buffer was given with
        ensureSize, so the buffer does not grow; false otherwise. */
    static bool addWithoutGrowing (juce::MidiBuffer& buffer, size_t reservedBytes,
                                   const juce::uint8* bytes, int size, int position) noexcept;

private:
    void oweIfNoteOff (std::uint64_t item) noexcept;
    void takeOwedInto (juce::MidiBuffer& destination, size_t reservedBytes, int position) noexcept;

    LockFreeRing<std::uint64_t> ring { capacity };
    std::array<std::atomic<std::uint64_t>, 16 * 128 / 64> owedNoteOffs {};
    /** The taker's scratch, as large as the ring: taking never grows it. */
    std::vector<std::uint64_t> taken;

    JUCE_DECLARE_NON_COPYABLE (HostMidiQueue)
};
