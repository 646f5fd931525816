/*
 * Keeps the port's whole backlog as one moment, when it runs empty.
 */
#include "PortModel.h"

#include <algorithm>
#include <cmath>

void PortModel::written (int bytes, double atMs)
{
    if (bytes <= 0 || ! std::isfinite (atMs))
        return;

    // Idle time earns no credit: an empty port starts at atMs.
    busyUntil = std::max (busyUntil, atMs) + msFor (bytes);
}

double PortModel::backlogMs (double nowMs) const
{
    return std::max (0.0, busyUntil - nowMs);
}

double PortModel::drainedToMs (double backlog, double nowMs) const
{
    return std::max (nowMs, busyUntil - backlog);
}
