/*
 * Holds the pending messages unsorted and finds the next one to send by scanning them all on each
 * question. Due time decides, and the running number given by `add` settles ties, so storage order
 * carries no meaning. Messages of up to three bytes live in the item, longer ones in a pool entry
 * that `remove` gives back for reuse. An index stays good only until the next `remove`, which
 * moves the last item into the gap.
 */
#include "WireQueue.h"

#include <algorithm>

WireQueue::WireQueue (int capacity)
    : limit (capacity)
{
    // Owed note offs and clock ticks come in beyond the capacity; see OutputWire.
    items.reserve ((size_t) capacity + WireMessage::noteKeys + 64);
}

void WireQueue::add (const juce::uint8* bytes, int size, double dueMs)
{
    Item item;
    item.dueMs = dueMs;
    item.order = added++;
    item.urgency = WireMessage::urgencyOf (bytes, size);

    // A longer message leaves the item's own `size` at 0 and its `bytes` zeroed. The scans below
    // rely on that to pass it over when they test for real-time or channel messages.
    if (size <= 3)
    {
        std::copy (bytes, bytes + size, item.bytes);
        item.size = (juce::uint8) size;
    }
    else
    {
        if (freePoolEntries.empty())
        {
            freePoolEntries.push_back ((int) pool.size());
            pool.emplace_back();
        }

        // A reused entry keeps the capacity of its vector, so a later message that fits is copied
        // without allocating.
        item.longIndex = freePoolEntries.back();
        freePoolEntries.pop_back();
        pool[(size_t) item.longIndex].assign (bytes, bytes + size);
    }

    items.push_back (item);
}

void WireQueue::remove (int index)
{
    if (items[(size_t) index].longIndex >= 0)
        freePoolEntries.push_back (items[(size_t) index].longIndex);

    // The order of the storage means nothing: every look scans it.
    items[(size_t) index] = items.back();
    items.pop_back();
}

const juce::uint8* WireQueue::bytesOf (int index) const
{
    const auto& item = items[(size_t) index];
    return item.longIndex >= 0 ? pool[(size_t) item.longIndex].data() : item.bytes;
}

int WireQueue::sizeOf (int index) const
{
    const auto& item = items[(size_t) index];
    return item.longIndex >= 0 ? (int) pool[(size_t) item.longIndex].size() : item.size;
}

int WireQueue::firstDue (WireMessage::Urgency urgency, double nowMs) const
{
    countLooks (size());
    int best = -1;

    for (int i = 0; i < size(); ++i)
    {
        const auto& item = items[(size_t) i];

        if (item.urgency != urgency || item.dueMs > nowMs)
            continue;

        // Of two messages due at 10.0 with orders 4 and 7, the one with order 4 wins, wherever
        // they are stored.
        if (best < 0 || item.dueMs < items[(size_t) best].dueMs
            || (item.dueMs == items[(size_t) best].dueMs && item.order < items[(size_t) best].order))
            best = i;
    }

    return best;
}

double WireQueue::earliestDue (WireMessage::Urgency urgency) const
{
    countLooks (size());
    double earliest = never;

    for (const auto& item : items)
        if (item.urgency <= urgency)
            earliest = std::min (earliest, item.dueMs);

    return earliest;
}

int WireQueue::firstRealTimeDue (double nowMs) const
{
    countLooks (size());
    int best = -1;

    for (int i = 0; i < size(); ++i)
    {
        const auto& item = items[(size_t) i];

        // Narrower than the clock urgency: a song position has that urgency too but is three bytes
        // long, so it is not found here.
        if (item.dueMs <= nowMs && WireMessage::isRealTime (item.bytes, item.size)
            && (best < 0 || item.dueMs < items[(size_t) best].dueMs
                || (item.dueMs == items[(size_t) best].dueMs && item.order < items[(size_t) best].order)))
            best = i;
    }

    return best;
}

double WireQueue::earliestRealTimeDue() const
{
    countLooks (size());
    double earliest = never;

    for (const auto& item : items)
        if (WireMessage::isRealTime (item.bytes, item.size))
            earliest = std::min (earliest, item.dueMs);

    return earliest;
}

// Expects a short note off at `index`, since its key and channel are read straight from the item's
// bytes.
int WireQueue::mustPrecede (int index) const
{
    countLooks (size());
    const auto& off = items[(size_t) index];
    const int key = WireMessage::noteKeyOf (off.bytes);
    const int channel = off.bytes[0] & 0x0F;
    const auto isEarlier = [] (const Item& a, const Item& b)
    {
        return a.dueMs < b.dueMs || (a.dueMs == b.dueMs && a.order < b.order);
    };

    int first = -1;

    for (int i = 0; i < size(); ++i)
    {
        const auto& item = items[(size_t) i];
        const bool channelMessage = item.size >= 2 && item.bytes[0] >= 0x80 && item.bytes[0] < 0xF0
                                    && (item.bytes[0] & 0x0F) == channel;

        if (! channelMessage || i == index)
            continue;

        // The note on is matched by arrival, not due time, because `postpone` can move it past its
        // note off. A note on with order 5 put back to 12 ms still precedes a note off with order
        // 6 due at 10 ms.
        const bool itsNoteOn = WireMessage::isNoteOn (item.bytes, item.size) && WireMessage::noteKeyOf (item.bytes) == key
                               && item.order < off.order;
        const bool isNote = (item.bytes[0] & 0xF0) == 0x80 || (item.bytes[0] & 0xF0) == 0x90;
        // Other channel messages go by due time first, so a pedal change due after the note off
        // does not hold it up, even if it was added earlier.
        const bool orderedBefore = ! isNote && isEarlier (item, off);

        if ((itsNoteOn || orderedBefore) && (first < 0 || isEarlier (item, items[(size_t) first])))
            first = i;
    }

    return first;
}
