/*
 * Bounds-checks each access against the filled part of the table, then loads or stores one code
 * atomically. Relaxed order is enough for codes that do not depend on each other.
 */
#include "DisplayCodeTable.h"

juce::uint16 DisplayCodeTable::operator[] (int index) const
{
    if (! juce::isPositiveAndBelow (index, count))
        return 0;

    return codes[(size_t) index].load (std::memory_order_relaxed);
}

void DisplayCodeTable::set (int index, juce::uint16 code)
{
    if (juce::isPositiveAndBelow (index, count))
        codes[(size_t) index].store (code, std::memory_order_relaxed);
}

void DisplayCodeTable::insertMultiple (int index, juce::uint16 code, int number)
{
    // The table is filled once, at the controller's start-up, before any other thread sees it.
    jassert (index == count);
    juce::ignoreUnused (index);
    // Clamped at both ends: 250 codes plus 10 stop at 256, and a negative number adds none.
    const int end = juce::jmin (capacity, count + juce::jmax (0, number));

    for (int i = count; i < end; ++i)
        codes[(size_t) i].store (code, std::memory_order_relaxed);

    count = end;
}
