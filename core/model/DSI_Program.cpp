#include "DSI_Program.h"

#include "BankFolder.h"
#include "QuorixBinary.h"
#include "SysExFrame.h"

namespace
{
constexpr int groupCount = 37;   // 36 groups of seven bytes and a last group of four
constexpr int lastGroupStart = 252;

int groupLength (int group)
{
    return group == groupCount - 1 ? DSI_Program::recordSize - lastGroupStart : 7;
}
}

DSI_Program::DSI_Program()
{
    loadInitialProgram();
    setName ("Untitled ");
}

void DSI_Program::loadInitialProgram()
{
    const BankFolder folder;   // made and dropped while embedded data is read, like a factory bank load
    juce::Array<juce::uint8> dump;
    dump.addArray (reinterpret_cast<const juce::uint8*> (QuorixBinary::initial_program_syx),
                   QuorixBinary::initial_program_syxSize);
    loadFromBytes (dump);
}

int DSI_Program::toProgramChar (juce::juce_wchar c)
{
    return (c >= 20 && c <= 159) ? (int) c : 32;
}

juce::String DSI_Program::getName()
{
    juce::String text;

    for (int i = 0; i < nameLength; ++i)
    {
        const int byte = data[nameOffset + i];   // juce::Array gives 0 beyond its end

        if (byte != 0)
            text += juce::String::charToString ((juce::juce_wchar) byte);
    }

    name = text;
    return name;
}

void DSI_Program::setName (const juce::String& text)
{
    name = text.substring (0, nameLength).paddedRight (' ', nameLength);

    if (data.size() < recordSize)
        data.resize (recordSize);

    for (int i = 0; i < nameLength; ++i)
        data.set (nameOffset + i, (juce::uint8) toProgramChar (name[i]));
}

void DSI_Program::setData (const juce::Array<juce::uint8>& bytes)
{
    data.clearQuick();
    data.addArray (bytes, 0, juce::jmin (bytes.size(), recordSize));
}

juce::Array<juce::uint8> DSI_Program::pack (const juce::Array<juce::uint8>& record)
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

juce::Array<juce::uint8> DSI_Program::unpack (const juce::uint8* packed)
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

bool DSI_Program::loadFromBytes (const juce::Array<juce::uint8>& bytes)
{
    if (bytes.size() == recordSize)
        setData (bytes);
    else if (const int start = SysExFrame::packedStartFor (bytes.size()); start >= 0)
        data = unpack (bytes.getRawDataPointer() + start);
    else
        return false;

    getName();
    return true;
}

int DSI_Program::collectProgramDumps (const juce::Array<juce::uint8>& stream)
{
    data.clearQuick();
    dumpCount = 0;

    int i = 0;

    while (i + programDumpSize <= stream.size())
    {
        if (stream[i] == 0xF0 && stream[i + programDumpSize - 1] == 0xF7)
        {
            data.addArray (stream, i, programDumpSize);
            ++dumpCount;
            i += programDumpSize;
        }
        else
        {
            ++i;
        }
    }

    return dumpCount;
}

juce::Array<juce::uint8> DSI_Program::initialRecord()
{
    DSI_Program program;
    return program.data;
}

void DSI_Program::unpackSysExData (const juce::Array<juce::uint8>& packed)
{
    if (packed.size() == packedSize)
        data = unpack (packed.getRawDataPointer());
}

juce::Array<juce::uint8> DSI_Program::makeEditBufferSysEx (const juce::Array<juce::uint8>& record)
{
    sysEx = SysExFrame::editBufferDumpOf (record);
    return sysEx;
}
