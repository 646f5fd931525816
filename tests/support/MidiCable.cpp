/*
 * Sorts messages by due time, then finds backlog and peak load in a single pass.
 */
#include "MidiCable.h"

#include <algorithm>

namespace MidiCable
{
Carried carry (std::vector<SentMidi> sent)
{
    std::stable_sort (sent.begin(), sent.end(), [] (const SentMidi& a, const SentMidi& b) { return a.dueMs < b.dueMs; });

    Carried carried;
    double freeAt = 0.0;
    size_t windowStart = 0;
    int windowBytes = 0;

    for (size_t i = 0; i < sent.size(); ++i)
    {
        const auto& s = sent[i];
        const int size = (int) s.bytes.size();
        // Two 25-byte messages due at 0 take 8 ms each, so the second starts at 8 with a backlog
        // of 8.
        const double start = std::max (freeAt, s.dueMs);
        carried.longestBacklogMs = std::max (carried.longestBacklogMs, start - s.dueMs);
        freeAt = start + size / bytesPerMs;
        carried.bytes += size;

        windowBytes += size;

        // Drops messages due a full second or more before this one; the loop stops at the current
        // message at the latest.
        while (sent[windowStart].dueMs <= s.dueMs - 1000.0)
            windowBytes -= (int) sent[windowStart++].bytes.size();

        carried.mostBytesInASecond = std::max (carried.mostBytesInASecond, windowBytes);
    }

    return carried;
}
}
