#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/** The display code of each parameter slot: which value texts its value is shown with.

    The editor writes the codes of its controls here each time it opens, on the message thread,
    while the host may ask for a parameter's text on any thread; each code is therefore read and
    written whole. Used like the plain array it stands for. */
class DisplayCodeTable
{
public:
    static constexpr int capacity = 256;

    DisplayCodeTable() = default;

    int size() const { return count; }
    /** 0 outside the table, as a juce::Array gives. */
    juce::uint16 operator[] (int index) const;
    void set (int index, juce::uint16 code);
    /** Grows the table by `number` codes of `code` at its end (the index is the end). */
    void insertMultiple (int index, juce::uint16 code, int number);

private:
    std::array<std::atomic<juce::uint16>, capacity> codes {};
    int count = 0;

    JUCE_DECLARE_NON_COPYABLE (DisplayCodeTable)
};
