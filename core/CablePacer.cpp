/*
 * Tracks the cable's load as one end time that enter pushes back and the two queries read.
 */
#include "CablePacer.h"

#include <algorithm>

void CablePacer::enter (int bytes, double atMs)
{
    if (bytes <= 0 || ! (atMs == atMs))
        return;

    // On an idle cable, 3 bytes at 100 ms keep it busy until 100.96.
    busyUntil = std::min (std::max (busyUntil, atMs) + bytes / bytesPerMs, atMs + longestBacklogMs);
}

double CablePacer::freeAt (double nowMs) const
{
    return std::max (busyUntil, nowMs);
}
