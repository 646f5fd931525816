#pragma once

#include <limits>

/** The output port's buffer as the wire thread sees it.

    A system MIDI port takes what it is given into a buffer that the cable drains at 31,250
    baud (3.125 bytes a millisecond) and drops what does not fit. The model enters each write at
    the moment it was really made and drains it at a few per cent below the cable's rate, so a
    port that is a little slow (MIDI allows it) never falls behind the model: the port holds at
    most what the model says, and the wire keeps that to a few milliseconds. Times are
    milliseconds on one clock. */
class PortModel
{
public:
    static constexpr double cableBytesPerMs = 3.125;
    /** What the model counts on: three per cent below the cable. */
    static constexpr double modelBytesPerMs = cableBytesPerMs * 0.97;
    /** A port with no cable behind it, which takes everything at once. */
    static constexpr double unlimited = std::numeric_limits<double>::infinity();

    explicit PortModel (double bytesPerMs = modelBytesPerMs) : rate (bytesPerMs) {}

    /** `bytes` were taken by the port at `atMs`. */
    void written (int bytes, double atMs);
    /** How long what the port holds at `nowMs` takes to drain. */
    double backlogMs (double nowMs) const;
    /** When the port will hold no more than `backlog` ms, at `nowMs` or later. */
    double drainedToMs (double backlog, double nowMs) const;
    /** How long `bytes` take to drain. */
    double msFor (int bytes) const { return bytes / rate; }

private:
    double rate;
    double busyUntil = 0.0;
};
