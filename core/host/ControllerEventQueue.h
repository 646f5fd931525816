#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

#include "LockFreeRing.h"

/** The controller's event codes on their way to the editor.

    Codes are posted on any thread (the message thread, the audio thread, a host thread calling
    a parameter, program or chunk operation) and taken on the message thread. Posting never
    waits, never allocates and never moves the codes already queued: the queue is a ring of
    fixed size, and when it is full the oldest code gives way. While nobody reads the codes (no
    editor is open) only the newest few hundred are kept, so an editor that opens later does not
    replay a long stretch of stale notes; the code posted last is always kept. */
class ControllerEventQueue
{
public:
    static constexpr int capacity = 8192;
    static constexpr int keptWhileUnread = 256;

    ControllerEventQueue() = default;

    /** Any thread. Never waits for another thread; at worst it tries again while others post
        at the very same moment. */
    void post (juce::uint32 code) noexcept;

    /** Every waiting code, oldest first (message thread). Codes posted meanwhile are either in
        the result or still queued, never both and never lost. */
    juce::Array<juce::uint32> take();

    /** Whether someone reads the queue now; without a reader it keeps only the newest codes. */
    void setRead (bool someoneReads) noexcept { read.store (someoneReads, std::memory_order_relaxed); }

    /** Counts every post. A reader that remembers the count sees whether anything came since,
        whatever was taken in between. */
    juce::uint32 postCount() const noexcept { return posts.load (std::memory_order_acquire); }

    /** Looks without taking; exact only while no other thread posts or takes. */
    bool isEmpty() const noexcept { return ring.isEmpty(); }
    int size() const noexcept { return ring.size(); }
    bool contains (juce::uint32 code) const;

private:
    LockFreeRing<juce::uint32> ring { capacity };
    std::atomic<bool> read { false };
    std::atomic<juce::uint32> posts { 0 };

    JUCE_DECLARE_NON_COPYABLE (ControllerEventQueue)
};
