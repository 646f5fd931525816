#pragma once

#include <juce_core/juce_core.h>

#include <mutex>
#include <vector>

/** A system MIDI output port with a cable behind it, as the plug-in's wire meets it: what is
    written goes into a buffer of its own that the cable drains at its rate, and what does not
    fit is dropped. Records what reaches the far end of the cable and when.

    The time is whatever the writer says it is, so the same port serves a test in real time
    (behind the virtual devices, where the plug-in's wire thread writes to it) and one in
    simulated time. Safe to write from one thread while another reads. */
class SimulatedMidiPort
{
public:
    struct Settings
    {
        double bytesPerMs = 3.125;   // 31,250 baud
        int bufferBytes = 4096;
        /** Whether the writer hears of a drop; a system port drops in silence. */
        bool reportsDrops = false;
    };

    /** The nominal cable, or one `percentSlower` per cent slower. */
    static Settings cable (double percentSlower = 0.0);

    explicit SimulatedMidiPort (Settings settings = cable());

    /** A whole message handed to the port at `nowMs`; what the writer is told (false only for
        a drop the port reports). */
    bool write (const juce::uint8* bytes, int size, double nowMs);

    struct Arrival
    {
        std::vector<juce::uint8> bytes;
        double writtenMs = 0.0;
        double arrivedMs = 0.0;   // its last byte at the far end
    };

    std::vector<Arrival> arrivals() const;
    int droppedMessages() const;
    /** The most the buffer held right after a write, in ms of cable. */
    double longestBacklogMs() const;
    /** The most bytes that arrived within any one second. */
    int mostBytesInASecond() const;
    void clear();
    /** When the cable will have carried everything written so far. */
    double drainedAtMs() const;

private:
    const Settings settings;
    mutable std::mutex lock;
    std::vector<Arrival> arrived;
    double freeAtMs = 0.0;
    int dropped = 0;
    double longestBacklog = 0.0;
};
