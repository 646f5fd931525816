/*
 * A ring buffer guarded by a spin lock: offers merge into a waiting entry or join at the tail,
 * takeDue removes from the head, and the count is mirrored into an atomic that size() reads
 * without locking.
 */
#include "ParameterLane.h"

bool ParameterLane::offer (const ParameterChange& change)
{
    const juce::SpinLock::ScopedLockType sl (lock);

    for (int i = 0; i < count; ++i)
    {
        // Wraps past the end: with head 1022, i = 3 looks at slot 1.
        auto& waitingChange = line[(size_t) ((head + i) % capacity)];

        if (waitingChange.channel == change.channel && waitingChange.nrpn == change.nrpn)
        {
            waitingChange.value = change.value;
            // Once asked for, the full form survives later offers that do not need it.
            waitingChange.fullForm = waitingChange.fullForm || change.fullForm;

            // Keeping the later due time would let a steady stream of values hold the
            // parameter back for ever.
            if (change.dueMs < waitingChange.dueMs || ! (waitingChange.dueMs == waitingChange.dueMs))
                waitingChange.dueMs = change.dueMs;

            return true;
        }
    }

    if (count == capacity)
        return false;

    line[(size_t) ((head + count) % capacity)] = change;
    ++count;
    waiting = count;
    return true;
}

bool ParameterLane::takeDue (double nowMs, ParameterChange& change)
{
    const juce::SpinLock::ScopedLockType sl (lock);

    // Only the head is tested, so one not yet due holds back entries behind it that are.
    if (count == 0 || ! isDue (line[(size_t) head], nowMs))
        return false;

    change = line[(size_t) head];
    head = (head + 1) % capacity;
    --count;
    waiting = count;
    return true;
}

void ParameterLane::clear()
{
    const juce::SpinLock::ScopedLockType sl (lock);
    head = 0;
    count = 0;
    waiting = 0;
}
