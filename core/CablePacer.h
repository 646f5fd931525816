#pragma once

/** A model of the MIDI cable to the synthesizer: 31,250 baud, ten bits a byte, so 3.125 bytes
    a millisecond. Everything that goes out is entered; a parameter form is given the moment
    the cable is free for it, so parameter traffic uses only what clock, notes and dumps leave
    over and never piles up in front of them. Times are milliseconds on one clock. */
class CablePacer
{
public:
    static constexpr double bytesPerMs = 3.125;
    /** How far ahead of its moment a form may be handed to the device, which sends it on
        time: the sender looks about once a millisecond, and the cable should not idle meanwhile. */
    static constexpr double lookaheadMs = 2.0;
    /** A flood of clock and notes is remembered for at most this long, so parameter forms go
        again soon after it ends. */
    static constexpr double longestBacklogMs = 1000.0;

    /** `bytes` went out (or will, from `atMs` on). */
    void enter (int bytes, double atMs);
    /** When the cable is free for the next message, at `nowMs` or later. */
    double freeAt (double nowMs) const;
    /** Whether the next form should be handed over now (its moment is within the look-ahead). */
    bool isFreeSoon (double nowMs) const { return freeAt (nowMs) - nowMs <= lookaheadMs; }

private:
    double busyUntil = 0.0;
};
