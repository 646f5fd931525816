/*
 * Keeps every block's time, since percentiles need them all, but only sums of the other costs.
 * With no blocks added, every figure is 0.
 */
#include "BlockFigures.h"

#include <algorithm>
#include <cmath>

void BlockFigures::add (const BlockCost& cost)
{
    times.push_back (cost.microseconds);
    allocations += cost.allocations;
    lockWaits += cost.lockWaits;
    lockWaitMicroseconds += cost.lockWaitMicroseconds;
}

double BlockFigures::percentile (double fraction) const
{
    if (times.empty())
        return 0.0;

    auto sorted = times;
    std::sort (sorted.begin(), sorted.end());
    // Nearest rank, with no interpolation: for five blocks the median is ceil(2.5) = 3, so index
    // 2. Fraction 0 gives the smallest time.
    const auto rank = (size_t) std::ceil (fraction * (double) sorted.size());
    return sorted[std::min (sorted.size() - 1, rank == 0 ? 0 : rank - 1)];
}

double BlockFigures::allocationsPerBlock() const
{
    return times.empty() ? 0.0 : (double) allocations / (double) times.size();
}

double BlockFigures::lockWaitsPerBlock() const
{
    return times.empty() ? 0.0 : (double) lockWaits / (double) times.size();
}

double BlockFigures::lockWaitMicrosecondsPerBlock() const
{
    return times.empty() ? 0.0 : lockWaitMicroseconds / (double) times.size();
}
