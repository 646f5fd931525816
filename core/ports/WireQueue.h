#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "WireMessage.h"

/** The timed messages the wire thread holds until it writes them: clock, notes, pass-through,
    each with its due time and the order it arrived in.

    Wire thread only. The storage is reserved once; a flood is met by the wire's own rules
    (OutputWire), which keep the queue below its capacity. Messages longer than three bytes
    (a SysEx passed through) keep their bytes in a pool beside it. */
class WireQueue
{
public:
    struct Item
    {
        double dueMs = 0.0;
        std::uint64_t order = 0;
        juce::uint8 bytes[3] {};
        juce::uint8 size = 0;
        WireMessage::Urgency urgency = WireMessage::Urgency::performance;
        int longIndex = -1;   // the pool entry of a longer message, -1 for none
    };

    static constexpr double never = std::numeric_limits<double>::infinity();

    explicit WireQueue (int capacity);

    int size() const { return (int) items.size(); }
    int capacity() const { return limit; }

    /** Adds a message; its order is the number of messages added before it. */
    void add (const juce::uint8* bytes, int size, double dueMs);
    void remove (int index);
    const Item& operator[] (int index) const { return items[(size_t) index]; }
    /** The bytes of an item, long or short. */
    const juce::uint8* bytesOf (int index) const;
    int sizeOf (int index) const;
    void postpone (int index, double dueMs) { items[(size_t) index].dueMs = dueMs; }

    /** The first due by `nowMs` of those with `urgency`, earliest due then oldest; -1 for none. */
    int firstDue (WireMessage::Urgency urgency, double nowMs) const;
    /** The earliest due time among messages at least as urgent as `urgency`. */
    double earliestDue (WireMessage::Urgency urgency) const;
    /** The first system real-time message (clock tick, start, stop) due by `nowMs`; -1 for none. */
    int firstRealTimeDue (double nowMs) const;
    /** The earliest due time of a system real-time message. */
    double earliestRealTimeDue() const;
    /** What must leave before the note off at `index`, earliest first; -1 for nothing: the note
        on it ends, and the other messages of its channel due before it (a sustain pedal, a
        pitch bend), whose order with it means something. Notes of other keys and channels it
        may overtake. */
    int mustPrecede (int index) const;

    /** How many items the looks over the queue have passed so far, for measuring its work. */
    std::uint64_t looks() const { return looked; }
    void countLooks (int count) const { looked += (std::uint64_t) count; }

private:
    int limit;
    std::vector<Item> items;
    std::vector<std::vector<juce::uint8>> pool;
    std::vector<int> freePoolEntries;
    std::uint64_t added = 0;
    mutable std::uint64_t looked = 0;
};
