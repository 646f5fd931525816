#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Checks on what the synthesizer received, message by message, in arrival order. */
namespace NrpnWire
{
using Messages = std::vector<std::vector<juce::uint8>>;

/** The index of the first message where an NRPN form was cut, or -1 when none was: every
    controller 99 is followed by 98, 6 and 38 on its channel, every 6 by its 38, and a 98 comes
    only right after a 99. Trimmed forms (6 and 38, or 38 alone) pass. */
int firstCutForm (const Messages& wire);

/** How many controller messages of that number the wire carried. */
int countControllers (const Messages& wire, int number);
}
