#pragma once

#include <juce_core/juce_core.h>

/** The synthesizer's packed form of a 256-byte program record, as its dumps carry it: groups of
    seven bytes, each led by a byte holding their top bits. Pure functions; any thread. */
namespace PackedRecord
{
constexpr int recordSize = 256;
constexpr int packedSize = 293;

/** 256 record bytes (missing ones count as 0) to the 293-byte packed form. */
juce::Array<juce::uint8> pack (const juce::Array<juce::uint8>& record);

/** 293 packed bytes to 256 record bytes; the caller checks the length. */
juce::Array<juce::uint8> unpack (const juce::uint8* packed);
}
