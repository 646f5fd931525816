#pragma once

#include <vector>

#include "VirtualMidiDevices.h"

/** What a 31,250-baud cable (3.125 bytes a millisecond) makes of the messages an output was
    given: each goes on the cable at its due time or, while the cable is still busy, as soon as
    the cable is free. */
namespace MidiCable
{
constexpr double bytesPerMs = 3.125;

struct Carried
{
    int bytes = 0;
    /** How long the cable ran behind a message's due time, at worst. */
    double longestBacklogMs = 0.0;
    /** The most bytes due within any one second. */
    int mostBytesInASecond = 0;
};

Carried carry (std::vector<SentMidi> sent);
}
