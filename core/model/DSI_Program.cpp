/*
 * Loads a program from a raw record or a packed dump, picked by input length alone, and hands
 * packing and framing to PackedRecord and SysExFrame. `data` normally holds one record, whose 16
 * name bytes are mirrored in `name`; collecting dumps reuses it for a run of whole dumps instead.
 */
#include "DSI_Program.h"

#include "BankFolder.h"
#include "QuorixBinary.h"
#include "core/protocol/PackedRecord.h"
#include "core/protocol/SysExFrame.h"

DSI_Program::DSI_Program()
{
    loadInitialProgram();
    // Comes after the load, which would otherwise overwrite these name bytes.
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

        // Zero bytes are skipped, so the text may be shorter than 16 characters.
        if (byte != 0)
            text += juce::String::charToString ((juce::juce_wchar) byte);
    }

    name = text;
    return name;
}

void DSI_Program::setName (const juce::String& text)
{
    name = text.substring (0, nameLength).paddedRight (' ', nameLength);

    // juce::Array::set appends when the index lies past the end, so a short record must grow first
    // or the name would land at the wrong offset.
    if (data.size() < recordSize)
        data.resize (recordSize);

    // Only the record gets filtered characters: code 233 is stored as 32, while `name` keeps it.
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
    return PackedRecord::pack (record);
}

juce::Array<juce::uint8> DSI_Program::unpack (const juce::uint8* packed)
{
    return PackedRecord::unpack (packed);
}

bool DSI_Program::loadFromBytes (const juce::Array<juce::uint8>& bytes)
{
    if (bytes.size() == recordSize)
        setData (bytes);
    else if (const int start = SysExFrame::packedStartFor (bytes.size()); start >= 0)
        data = unpack (bytes.getRawDataPointer() + start);
    else
        return false;

    // Reached only after a successful load; a refused length leaves `data` and `name` as they
    // were.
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
        // Only the first and last byte of a candidate are checked; on a mismatch the scan moves
        // one byte, so dumps behind stray bytes are still found.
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
    // `name` is not refreshed here; it keeps its old text until getName() runs.
    if (packed.size() == packedSize)
        data = unpack (packed.getRawDataPointer());
}

juce::Array<juce::uint8> DSI_Program::makeEditBufferSysEx (const juce::Array<juce::uint8>& record)
{
    sysEx = SysExFrame::editBufferDumpOf (record);
    return sysEx;
}
