// DSI_Program::loadFromBytes and collectProgramDumps on arbitrary bytes, and what the bank
// makes of the dumps collected.

#include "FuzzSupport.h"
#include "core/model/Bank_Program.h"
#include "core/model/DSI_Program.h"
#include "core/protocol/SysExFrame.h"

namespace
{
// Length alone decides: checkLoadFromBytes expects a load for these three sizes whatever the bytes
// hold, so a dump with odd framing bytes still has to load.
bool isLoadableLength (int size)
{
    return size == DSI_Program::recordSize || size == DSI_Program::editBufferDumpSize
        || size == DSI_Program::programDumpSize;
}

// Packed data runs in groups of one header byte and up to seven record bytes. 36 full groups give
// 252 bytes and the last group gives 4, so record[252] comes from packed[289] and record[255] from
// packed[292].
void checkUnpackedRecord (const juce::Array<juce::uint8>& record, const juce::Array<juce::uint8>& packed)
{
    // Clean: data bytes only, and no header bit for the last group's missing bytes 4 to 6.
    bool packedIsClean = packed[288] < 0x10;

    for (int i = 0; i < packed.size(); ++i)
        packedIsClean = packedIsClean && packed.getUnchecked (i) < 0x80;

    // Each record byte keeps the low seven bits of its packed byte whatever the header says.
    for (int g = 0; g < 37; ++g)
        for (int k = 0; k < (g == 36 ? 4 : 7); ++k)
            fuzzCheck ((record[7 * g + k] & 0x7F) == (packed[8 * g + 1 + k] & 0x7F),
                       "an unpacked byte keeps the low bits of its packed byte");

    // An input with stray high bits cannot come back from pack, whose output carries data bytes
    // only, so the exact comparison is limited to clean input.
    if (packedIsClean)
        fuzzCheck (DSI_Program::pack (record) == packed, "a clean packed form packs back to itself");
}

void checkLoadFromBytes (const juce::Array<juce::uint8>& bytes)
{
    DSI_Program program;
    const auto dataBefore = program.data;
    const auto nameBefore = program.name;

    const bool loaded = program.loadFromBytes (bytes);
    fuzzCheck (loaded == isLoadableLength (bytes.size()), "only 256, 298 and 300 bytes load");

    // The checks below index a full record, so a refused input must leave here.
    if (! loaded)
    {
        fuzzCheck (program.data == dataBefore && program.name == nameBefore, "a refused input changes nothing");
        return;
    }

    fuzzCheck (program.data.size() == DSI_Program::recordSize, "a loaded record is 256 bytes");
    fuzzCheck (program.name.length() <= DSI_Program::nameLength, "a name has at most 16 characters");

    if (bytes.size() == DSI_Program::recordSize)
    {
        fuzzCheck (program.data == bytes, "a raw record is taken as it is");
    }
    else
    {
        // Only 298 and 300 bytes get this far. Both leave the same packed part before the closing
        // byte: 298 - 4 - 1 = 293 and 300 - 6 - 1 = 293.
        const int start = bytes.size() == DSI_Program::programDumpSize ? 6 : 4;
        const auto packed = exactArray (bytes.getRawDataPointer() + start, DSI_Program::packedSize);
        checkUnpackedRecord (program.data, packed);

        fuzzCheck (DSI_Program::unpack (packed.getRawDataPointer()) == program.data,
                   "unpacking the packed bytes alone gives the same record");
    }

    // Any record survives its own edit-buffer dump.
    const auto dump = SysExFrame::editBufferDumpOf (program.data);
    fuzzCheck (dump.size() == DSI_Program::editBufferDumpSize, "an edit-buffer dump is 298 bytes");
    fuzzCheck (dump.getFirst() == 0xF0 && dump.getLast() == 0xF7, "an edit-buffer dump is framed");

    for (int i = 1; i < dump.size() - 1; ++i)
        fuzzCheck (dump.getUnchecked (i) < 0x80, "a dump carries data bytes only");

    // A fresh program takes the dump, so a match cannot come from data left by the first load.
    DSI_Program decoded;
    fuzzCheck (decoded.loadFromBytes (exactArray (dump.getRawDataPointer(), dump.size())), "a made dump loads");
    fuzzCheck (decoded.data == program.data, "a record comes back from its own dump");
}

void checkCollectedDumps (const juce::Array<juce::uint8>& bytes)
{
    // After collecting, this program's data holds whole 300-byte dumps end to end instead of one
    // 256-byte record.
    DSI_Program program;
    int expectedCount = 0;
    const auto expected = referenceProgramDumps (bytes, expectedCount);

    const int count = program.collectProgramDumps (bytes);
    fuzzCheck (count == expectedCount && program.dumpCount == count, "every 300-byte F0..F7 run is counted once");
    fuzzCheck (program.data == expected, "the collected dumps are the runs, in order");

    // The bank takes the first 128 and keeps the rest of its programs.
    Bank_Program bank;
    bank.initBank();
    // Program 0 stands for every program the import leaves alone, which relies on initBank giving
    // all of them the same contents.
    const auto initial = bank.getProgramData (0);
    bank.importProgramDumps (program.data);
    fuzzCheck (bankIsWhole (bank), "a bank stays whole after an import");

    // With 130 dumps this is 128 and the last two are ignored; with none it is 0 and the whole
    // bank must still equal its initial state.
    const int stored = juce::jmin (count, Bank_Program::programCount);

    for (int p = 0; p < Bank_Program::programCount; ++p)
    {
        const auto record = bank.getProgramData (p);

        if (p >= stored)
        {
            fuzzCheck (record == initial, "programs past the imported dumps keep their contents");
            continue;
        }

        DSI_Program decoder;
        // Dump p starts at p * 300, so dump 2 covers bytes 600 to 899. Staying below stored keeps
        // the read inside the collected data.
        decoder.loadFromBytes (exactArray (program.data.getRawDataPointer() + p * 300, 300));
        fuzzCheck (record == decoder.data, "an imported program is its dump decoded");
    }
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    prepareFuzzProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    const auto bytes = exactArray (data, (int) size);
    checkLoadFromBytes (bytes);
    checkCollectedDumps (bytes);
    return 0;
}
