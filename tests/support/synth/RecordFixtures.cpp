/*
 * Builds records from a formula and has SysExFrame wrap them as dumps; with seed 250 and step 7,
 * byte 1 is 257 & 0xFF = 1.
 */
#include "RecordFixtures.h"

#include "core/model/DSI_Program.h"
#include "core/protocol/SysExFrame.h"

namespace RecordFixtures
{
Bytes patterned (int seed, int step, int mask)
{
    Bytes record;

    for (int i = 0; i < DSI_Program::recordSize; ++i)
        record.add ((juce::uint8) ((i * step + seed) & mask));

    return record;
}

Bytes programDump (int bank, int program, const Bytes& record)
{
    return SysExFrame::programDumpOf (bank, program, record);
}
}
