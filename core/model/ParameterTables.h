#pragma once

#include <juce_core/juce_core.h>

#include "DisplayCodeTable.h"

/** Per parameter slot: the lowest and highest value, the display code (which value texts show
    it) and the synthesizer's NRPN number; and the way back from a received NRPN number to its
    slot.

    Built whole by the constructor and fixed afterwards, except the display codes, which the
    editor writes when it opens (DisplayCodeTable keeps those safe to read from any thread).
    The other tables are then only read, from any thread. */
class ParameterTables
{
public:
    static constexpr int slots = 200;

    ParameterTables();

    /** The slot a received NRPN number sets: below 200 through `indexOfNrpn`, 200 to 383
        through it shifted by 200, beyond that the number less 200. */
    int indexForNrpn (int nrpn) const;

    juce::Array<juce::int16> minimum;
    juce::Array<juce::int16> maximum;
    DisplayCodeTable displayCode;
    juce::Array<juce::uint16> nrpnOfIndex;
    /** For NRPN numbers 0 to 255: the slot that sends it (the number itself where none does). */
    juce::Array<juce::uint8> indexOfNrpn;

    /** The maxima, minima and NRPN numbers of the synthesizer's parameters over the defaults;
        the constructor calls both, and calling them again writes the same values. */
    void initParameterTables();
    /** `indexOfNrpn` from `nrpnOfIndex`: a later slot of the same number wins. */
    void initNrpnIndexMap();

private:
    JUCE_DECLARE_NON_COPYABLE (ParameterTables)
};
