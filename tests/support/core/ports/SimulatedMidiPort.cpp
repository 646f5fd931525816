/*
 * Models the cable with one number, the time at which it falls idle: each accepted message pushes
 * that time on and arrives when its last byte is through. The buffer's fill is worked out from the
 * same number, so no thread or timer is needed.
 */
#include "SimulatedMidiPort.h"

#include <algorithm>

SimulatedMidiPort::Settings SimulatedMidiPort::cable (double percentSlower)
{
    Settings settings;
    // 50 per cent slower gives 1.5625 bytes per ms; the percentage must stay below 100 for the
    // cable to move at all.
    settings.bytesPerMs = 3.125 * (1.0 - percentSlower / 100.0);
    return settings;
}

SimulatedMidiPort::SimulatedMidiPort (Settings portSettings)
    : settings (portSettings)
{
}

bool SimulatedMidiPort::write (const juce::uint8* bytes, int size, double nowMs)
{
    if (bytes == nullptr || size <= 0)
        return true;

    const std::lock_guard<std::mutex> guard (lock);
    // Time still owed by the cable, turned back into bytes. With 3 bytes written to an idle port
    // at 0 ms, the cable is free at 0.96 ms, so a second write at 0 ms finds 3 bytes held and
    // arrives at 1.92 ms.
    const double held = std::max (0.0, freeAtMs - nowMs) * settings.bytesPerMs;

    if (held + size > settings.bufferBytes)
    {
        ++dropped;
        return ! settings.reportsDrops;
    }

    const double start = std::max (freeAtMs, nowMs);
    freeAtMs = start + size / settings.bytesPerMs;
    longestBacklog = std::max (longestBacklog, freeAtMs - nowMs);
    arrived.push_back ({ std::vector<juce::uint8> (bytes, bytes + size), nowMs, freeAtMs });
    return true;
}

std::vector<SimulatedMidiPort::Arrival> SimulatedMidiPort::arrivals() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return arrived;
}

int SimulatedMidiPort::droppedMessages() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return dropped;
}

double SimulatedMidiPort::longestBacklogMs() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return longestBacklog;
}

int SimulatedMidiPort::mostBytesInASecond() const
{
    const std::lock_guard<std::mutex> guard (lock);
    int most = 0, window = 0;
    size_t first = 0;

    for (size_t last = 0; last < arrived.size(); ++last)
    {
        window += (int) arrived[last].bytes.size();

        // Arrival times never go backwards, so one sliding window is enough. Exactly 1000 ms apart
        // counts as outside it, and the loop stops at `last` at the latest, where the difference
        // is 0.
        while (arrived[last].arrivedMs - arrived[first].arrivedMs >= 1000.0)
            window -= (int) arrived[first++].bytes.size();

        most = std::max (most, window);
    }

    return most;
}

double SimulatedMidiPort::drainedAtMs() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return freeAtMs;
}

// The cable's busy time is kept: bytes already written still delay what comes next.
void SimulatedMidiPort::clear()
{
    const std::lock_guard<std::mutex> guard (lock);
    arrived.clear();
    dropped = 0;
    longestBacklog = 0.0;
}
