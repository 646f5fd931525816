#include "PackedRecord.h"

namespace
{
constexpr int groupCount = 37;   // 36 groups of seven bytes and a last group of four
constexpr int lastGroupStart = 252;

int groupLength (int group)
{
    return group == groupCount - 1 ? PackedRecord::recordSize - lastGroupStart : 7;
}
}

juce::Array<juce::uint8> PackedRecord::pack (const juce::Array<juce::uint8>& record)
{
    juce::Array<juce::uint8> packed;
    packed.ensureStorageAllocated (packedSize);

    for (int g = 0; g < groupCount; ++g)
    {
        const int headerAt = packed.size();
        juce::uint8 header = 0;
        packed.add (0);

        for (int k = 0; k < groupLength (g); ++k)
        {
            const juce::uint8 byte = record[7 * g + k];

            if ((byte & 0x80) != 0)
                header = (juce::uint8) (header | (1 << k));

            packed.add ((juce::uint8) (byte & 0x7F));
        }

        packed.set (headerAt, header);
    }

    return packed;
}

juce::Array<juce::uint8> PackedRecord::unpack (const juce::uint8* packed)
{
    juce::Array<juce::uint8> record;
    record.resize (recordSize);

    for (int g = 0; g < groupCount; ++g)
    {
        for (int k = 0; k < groupLength (g); ++k)
            record.set (7 * g + k, packed[8 * g + 1 + k]);

        // The header is read by successive subtraction, highest bit first. For well-formed data
        // this is a plain bit test; for stray headers of 128 or more it still gives the same
        // bytes as the synthesizer's own reading. The short last group has no bytes 4 to 6.
        int header = packed[8 * g];

        for (int k = 6; k >= 0; --k)
        {
            if (header >= (1 << k))
            {
                header -= (1 << k);

                if (k < groupLength (g))
                    record.set (7 * g + k, (juce::uint8) ((record[7 * g + k] + 128) & 0xFF));
            }
        }
    }

    return record;
}
