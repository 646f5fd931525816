/*
 * Fills the per-slot tables in layers: defaults for all 200 slots first, then the exceptions from
 * short range lists, and last the reverse map, which is derived from the finished NRPN numbers.
 * Lookups of received numbers then go through that map alone.
 */
#include "ParameterTables.h"

ParameterTables::ParameterTables()
{
    // The defaults must come first: juce::Array::set appends when the index lies past the end, so
    // the later writes need every slot to exist.
    minimum.insertMultiple (0, 0, slots);
    maximum.insertMultiple (0, 127, slots);
    displayCode.insertMultiple (0, 0, slots);

    for (int i = 0; i < slots; ++i)
        nrpnOfIndex.add ((juce::uint16) i);

    // The sequencer tracks' steps.
    for (int i = 120; i <= 184; ++i)
    {
        maximum.set (i, (juce::int16) (i <= 135 ? 127 : 126));
        displayCode.set (i, 567);
    }

    // The order matters, since the map is built from the numbers the first call writes.
    initParameterTables();
    initNrpnIndexMap();
}

void ParameterTables::initParameterTables()
{
    struct Range { int first, last, value; };

    static const Range maxima[] = {
        { 0, 0, 120 }, { 6, 6, 120 }, { 1, 1, 100 }, { 7, 7, 100 }, { 2, 2, 103 }, { 8, 8, 103 },
        { 4, 4, 1 }, { 10, 10, 1 }, { 12, 12, 1 }, { 24, 24, 1 }, { 70, 70, 1 }, { 95, 95, 1 },
        { 104, 104, 1 }, { 106, 106, 1 }, { 13, 13, 3 }, { 14, 14, 5 }, { 94, 94, 5 }, { 105, 105, 5 },
        { 15, 15, 12 }, { 102, 102, 12 }, { 20, 20, 164 }, { 25, 25, 254 }, { 63, 63, 254 },
        { 62, 62, 47 }, { 93, 93, 4 }, { 98, 98, 2 }, { 101, 101, 250 }, { 103, 103, 14 },
        { 107, 107, 47 }, { 109, 109, 47 }, { 108, 108, 48 }, { 110, 110, 48 }
    };

    for (const auto& r : maxima)
        for (int i = r.first; i <= r.last; ++i)
            maximum.set (i, (juce::int16) r.value);

    // The four LFOs (five bytes each from 42) and the four modulation slots (three from 71).
    for (int lfo = 0; lfo < 4; ++lfo)
    {
        // Bases 42, 47, 52 and 57; base + 2 is not set here and keeps 127.
        const int base = 42 + 5 * lfo;
        maximum.set (base, 166);
        maximum.set (base + 1, 4);
        maximum.set (base + 3, 47);
        maximum.set (base + 4, 1);
    }

    for (int slot = 0; slot < 4; ++slot)
    {
        const int base = 71 + 3 * slot;
        maximum.set (base, 22);
        maximum.set (base + 1, 254);
        maximum.set (base + 2, 47);
    }

    // Five pairs: the odd slots from 83 get 254, the even ones 47.
    for (int i = 83; i <= 92; ++i)
        maximum.set (i, (juce::int16) ((i - 83) % 2 == 0 ? 254 : 47));

    minimum.set (101, 30);

    static const Range nrpns[] = {
        { 0, 4, 0 }, { 5, 5, 114 }, { 6, 10, 5 }, { 11, 11, 115 }, { 12, 14, 10 }, { 15, 15, 93 },
        { 16, 17, 13 }, { 18, 18, 116 }, { 19, 19, 110 }, { 20, 32, 15 }, { 33, 39, 30 }, { 40, 41, 28 },
        { 42, 69, 37 }, { 70, 70, 98 }, { 71, 82, 65 }, { 83, 92, 81 }, { 93, 94, 95 }, { 95, 95, 99 },
        { 96, 98, 111 }, { 99, 99, 94 }, { 100, 100, 101 }, { 101, 102, 91 }, { 103, 103, 97 },
        { 104, 104, 100 }, { 105, 105, 94 }, { 106, 106, 101 }, { 107, 110, 77 }
    };

    // Numbers run on within a range: slot 8 in { 6, 10, 5 } gets 5 + 8 - 6 = 7.
    for (const auto& r : nrpns)
        for (int i = r.first; i <= r.last; ++i)
            nrpnOfIndex.set (i, (juce::uint16) (r.value + i - r.first));
}

void ParameterTables::initNrpnIndexMap()
{
    indexOfNrpn.clearQuick();

    for (int n = 0; n < 256; ++n)
        indexOfNrpn.add ((juce::uint8) n);

    // Slots in increasing order, so where two share a number the higher one wins.
    for (int slot = 0; slot <= 110; ++slot)
        indexOfNrpn.set (nrpnOfIndex[slot], (juce::uint8) slot);
}

int ParameterTables::indexForNrpn (int nrpn) const
{
    if (nrpn < 200)
        return indexOfNrpn[nrpn];

    // For example, 205 looks up 5, finds slot 6 and gives 206, so a result can lie beyond the
    // tables' 200 slots.
    if (nrpn < 384)
        return indexOfNrpn[nrpn - 200] + 200;

    return nrpn - 200;
}
