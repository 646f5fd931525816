/*
 * Builds test records and wraps them in program-dump SysEx messages.
 */
#include "RecordFixtures.h"

#include "DSI_Program.h"

namespace RecordFixtures
{
// Byte i is (i * step + seed) & mask: seed 5, step 3 and mask 127 give 5, 8, 11.
Bytes patterned (int seed, int step, int mask)
{
    Bytes record;

    for (int i = 0; i < DSI_Program::recordSize; ++i)
        record.add ((juce::uint8) ((i * step + seed) & mask));

    return record;
}

Bytes programDump (int bank, int program, const Bytes& record)
{
    Bytes dump { 0xF0, 0x01, 0x29, 0x02, (juce::uint8) bank, (juce::uint8) program };
    dump.addArray (DSI_Program::pack (record));
    dump.add (0xF7);
    return dump;
}
}
