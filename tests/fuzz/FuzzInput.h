#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

/** Reads a fuzzer's input from the front: single bytes that steer the run, and runs of bytes
    that are the data under test. Reading past the end gives zeros and empty runs, so every
    input, however short, is a complete run. */
class FuzzInput
{
public:
    FuzzInput (const std::uint8_t* data, std::size_t size);

    bool isExhausted() const { return position >= size; }
    std::size_t remaining() const { return size - position; }

    int takeByte();
    /** Up to `count` bytes, in an array whose storage holds exactly those bytes. */
    juce::Array<juce::uint8> takeBytes (std::size_t count);
    juce::Array<juce::uint8> takeRest();

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};
