#include "ControllerEventQueue.h"

void ControllerEventQueue::post (juce::uint32 code) noexcept
{
    ring.pushKeepingNewest (code, read.load (std::memory_order_relaxed) ? capacity : keptWhileUnread);

    // Counted after the code is in, so a reader that sees the new count also finds the code.
    posts.fetch_add (1, std::memory_order_release);
}

juce::Array<juce::uint32> ControllerEventQueue::take()
{
    juce::Array<juce::uint32> codes;
    codes.ensureStorageAllocated (ring.size());

    // At most one ring's worth: posters that never stop cannot keep the reader here for ever.
    juce::uint32 code = 0;

    for (int i = 0; i < capacity && ring.tryPop (code); ++i)
        codes.add (code);

    return codes;
}

bool ControllerEventQueue::contains (juce::uint32 code) const
{
    bool found = false;
    ring.forEachWaiting ([&] (juce::uint32 waiting) { found = found || waiting == code; });
    return found;
}
