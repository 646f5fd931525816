#pragma once

#include <juce_core/juce_core.h>

/** Small program records and dumps for tests. */
namespace RecordFixtures
{
using Bytes = juce::Array<juce::uint8>;

/** A 256-byte record whose byte i is (i * step + seed) masked; different seeds give different records. */
Bytes patterned (int seed, int step = 7, int mask = 0xFF);

/** The 300-byte program dump of a record for the given bank and program. */
Bytes programDump (int bank, int program, const Bytes& record);
}
