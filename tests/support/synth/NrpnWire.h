#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Checks on what the synthesizer received, message by message, in arrival order. System
    real-time messages (clock) may come between any two others on the wire and are passed over,
    as the synthesizer passes over them. */
namespace NrpnWire
{
using Messages = std::vector<std::vector<juce::uint8>>;

/** The index of the first message where an NRPN form was cut, or -1 when none was: every
    controller 99 is followed by 98, 6 and 38 on its channel, every 6 by its 38, and a 98 comes
    only right after a 99. Trimmed forms (6 and 38, or 38 alone) pass. */
int firstCutForm (const Messages& wire);

/** How many controller messages of that number the wire carried. */
int countControllers (const Messages& wire, int number);

/** One value the wire set, read as the synthesizer on its channel reads it. */
struct Applied
{
    int channel = 1;   // 1 .. 16
    int nrpn = 0;
    int value = 0;
};

/** The values the wire set, in order, read as a synthesizer on each channel reads them: each
    controller 38 completes a value with the number and the data MSB last received on its
    channel, all of which start at 0. Read from the first message, so trimmed forms decode too. */
std::vector<Applied> appliedValues (const Messages& wire);

/** The same as (NRPN number, value) pairs, the channel left out. */
std::vector<std::pair<int, int>> values (const Messages& wire);
}
