/*
 * Keeps a bank's program records back to back in one byte array, next to a separate edit buffer
 * for the program being worked on. Record p starts at p * recordSize. Whole records move between
 * slots and edit buffer under bankLock, which may be taken again by the thread holding it, so
 * locked methods can call each other. The array may be empty until a bank is loaded: writing to a
 * slot grows it to full size, and reading checks its length.
 */
#include "Bank_Program.h"

#include "BankFolder.h"
#include "DSI_Program.h"
#include "QuorixBinary.h"
#include "core/protocol/SysExFrame.h"

namespace
{
constexpr int factoryHeaderSize = 13;
constexpr int fileImageHeaderSize = 14;
// The name occupies bytes 184 to 199 of a record.
constexpr int nameOffset = 184;
constexpr int nameLength = 16;
}

juce::String Bank_Program::bankText (int bank)
{
    if (bank < 0 || bank > 7)
        return {};

    // Banks count from 0 across both groups, but each group is numbered from 1. With four user
    // banks, bank 3 reads U4 and bank 4 reads F1.
    return bank < userBankCount ? "U" + juce::String (bank + 1) : "F" + juce::String (bank - userBankCount + 1);
}

juce::String Bank_Program::locationText (int bank, int program, ProgramNumberForm form)
{
    if (bank < 0 || bank > 7)
        return {};

    // Programs are shown from 1: program 4 of bank 0 is U1:005 with three digits and U1:5 without.
    const juce::String number (program + 1);
    return bankText (bank) + ":" + (form == threeDigits ? number.paddedLeft ('0', 3) : number);
}

void Bank_Program::initBank()
{
    const auto record = DSI_Program::initialRecord();

    const juce::ScopedLock sl (bankLock);
    editBuffer.setRecord (record);
    data.clearQuick();
    data.ensureStorageAllocated (bankSize);

    for (int p = 0; p < programCount; ++p)
        data.addArray (record);
}

juce::String Bank_Program::nameFromBytes (const juce::uint8* nameBytes)
{
    juce::String text;

    // Zero bytes are skipped rather than ending the text, so A, 0, B reads as AB.
    for (int i = 0; i < nameLength; ++i)
        if (nameBytes[i] != 0)
            text += juce::String::charToString ((juce::juce_wchar) nameBytes[i]);

    return text;
}

juce::String Bank_Program::getProgramName (int program) const
{
    const juce::ScopedLock sl (bankLock);

    // A bank not yet filled this far gives an empty name instead of a read past its end.
    if (! isProgramNumber (program) || data.size() < (program + 1) * recordSize)
        return {};

    return nameFromBytes (data.getRawDataPointer() + program * recordSize + nameOffset);
}

void Bank_Program::setProgramName (int program, const juce::String& text)
{
    if (! isProgramNumber (program))
        return;

    // All 16 characters are written each time, blanks included, so a shorter name leaves nothing
    // of a longer one behind.
    const auto padded = text.substring (0, nameLength).paddedRight (' ', nameLength);
    juce::uint8 nameBytes[nameLength];

    for (int i = 0; i < nameLength; ++i)
        nameBytes[i] = (juce::uint8) DSI_Program::toProgramChar (padded[i]);

    const juce::ScopedLock sl (bankLock);

    if (data.size() < bankSize)
        data.resize (bankSize);

    for (int i = 0; i < nameLength; ++i)
        data.set (program * recordSize + nameOffset + i, nameBytes[i]);
}

void Bank_Program::writeProgram (int program, const juce::uint8* bytes, int count)
{
    // Callers hold bankLock. A bank that was never filled grows to its full size here, so a
    // slot never lands beyond the end; a filled bank only changes in place.
    if (data.size() < bankSize)
        data.resize (bankSize);

    // Extra bytes are cut off so they cannot spill into the next slot. A shorter record leaves the
    // rest of the slot as it was.
    count = juce::jmin (count, recordSize);

    for (int i = 0; i < count; ++i)
        data.set (program * recordSize + i, bytes[i]);
}

void Bank_Program::setProgramData (int program, const juce::Array<juce::uint8>& bytes)
{
    if (! isProgramNumber (program))
        return;

    const juce::ScopedLock sl (bankLock);
    writeProgram (program, bytes.getRawDataPointer(), bytes.size());
}

juce::Array<juce::uint8> Bank_Program::getProgramData (int program) const
{
    // The two ends differ: a negative number reads program 0, while one past the last gives an
    // empty array.
    if (program < 0)
        program = 0;

    if (program >= programCount)
        return {};

    const juce::ScopedLock sl (bankLock);
    juce::Array<juce::uint8> record;
    const int start = program * recordSize;

    if (start < data.size())
        record.addArray (data, start, juce::jmin (recordSize, data.size() - start));

    return record;
}

void Bank_Program::importProgramDumps (const juce::Array<juce::uint8>& stream)
{
    // The division drops an incomplete dump at the end, and dumps beyond the bank's size are
    // ignored. The rest fill the slots from program 0 upwards.
    const int count = juce::jmin (stream.size() / DSI_Program::programDumpSize, programCount);

    if (count == 0)
        return;

    // Decode first, store after, so the bank lock is not held while the decoder runs.
    juce::Array<juce::Array<juce::uint8>> records;
    DSI_Program decoder;

    for (int k = 0; k < count; ++k)
    {
        juce::Array<juce::uint8> dump;
        dump.addArray (stream, k * DSI_Program::programDumpSize, DSI_Program::programDumpSize);
        decoder.loadFromBytes (dump);
        records.add (decoder.data);
    }

    // Held over the whole loop, so another thread taking the lock sees none or all of the imported
    // programs.
    const juce::ScopedLock sl (bankLock);

    for (int k = 0; k < count; ++k)
        writeProgram (k, records.getReference (k).getRawDataPointer(), records.getReference (k).size());
}

void Bank_Program::loadFactoryBank (int number)
{
    if (number < 0 || number >= factoryBankCount)
        return;

    const BankFolder folder;
    const auto* factory = reinterpret_cast<const juce::uint8*> (QuorixBinary::factory_data_bin);
    // Bank 2, for example, starts at 13 + 2 * bankSize. The length is checked before anything is
    // cleared, so data that is too short leaves the bank unchanged.
    const int offset = factoryHeaderSize + bankSize * number;

    if (QuorixBinary::factory_data_binSize < offset + bankSize)
        return;

    const juce::ScopedLock sl (bankLock);
    data.clearQuick();
    data.addArray (factory + offset, bankSize);
}

void Bank_Program::loadBankFromFileImage (int number, const juce::Array<juce::uint8>& image)
{
    const int offset = fileImageHeaderSize + bankSize * number;

    if (number < 0 || image.size() < offset + bankSize)
        return;

    // Only the stored programs are replaced; the edit buffer keeps its contents.
    const juce::ScopedLock sl (bankLock);
    data.clearQuick();
    data.addArray (image, offset, bankSize);
}

void Bank_Program::setEditBuffer (const juce::Array<juce::uint8>& bytes)
{
    const juce::ScopedLock sl (bankLock);
    editBuffer.setRecord (bytes);
}

bool Bank_Program::copyEditBuffer (juce::uint8 (&copy)[recordSize]) const
{
    // Copied under the lock, turned into arrays and texts after it: nothing allocates while
    // the lock is held.
    const juce::ScopedLock sl (bankLock);
    editBuffer.copyTo (copy);
    return editBuffer.isFilled();
}

juce::Array<juce::uint8> Bank_Program::getEditBuffer() const
{
    juce::uint8 copy[recordSize];

    if (! copyEditBuffer (copy))
        return {};

    return juce::Array<juce::uint8> (copy, recordSize);
}

juce::String Bank_Program::getEditBufferName() const
{
    juce::uint8 copy[recordSize];

    if (! copyEditBuffer (copy))
        return {};

    return nameFromBytes (copy + nameOffset);
}

juce::MemoryBlock Bank_Program::storeEditBuffer (int program)
{
    juce::uint8 copy[recordSize];
    bool filled = false;

    {
        // One lock spans the copy and the write, and both the slot and the returned block come
        // from the same copy, so they are identical. An unfilled edit buffer writes zero bytes and
        // returns an empty block.
        const juce::ScopedLock sl (bankLock);
        filled = copyEditBuffer (copy);

        if (isProgramNumber (program))
            writeProgram (program, copy, filled ? recordSize : 0);
    }

    return filled ? juce::MemoryBlock (copy, (size_t) recordSize) : juce::MemoryBlock();
}

int Bank_Program::getEditBufferByte (int index) const
{
    return editBuffer.getByte (index);
}

void Bank_Program::setEditBufferByte (int index, int value)
{
    // Done without bankLock, so a host thread changing a parameter does not wait while another
    // thread copies a whole bank.
    editBuffer.setByte (index, value);
}

juce::Array<juce::uint8> Bank_Program::getBankData() const
{
    const juce::ScopedLock sl (bankLock);
    auto copy = data;
    // Brings an unfilled bank to full length with zeros, so callers can count on bankSize bytes.
    copy.resize (bankSize);
    return copy;
}

juce::Array<juce::uint8> Bank_Program::getBankDataWithEditBuffer (int program) const
{
    juce::uint8 edit[recordSize];
    const juce::ScopedLock sl (bankLock);
    auto copy = data;
    copy.resize (bankSize);

    // The edit buffer is laid over the copy only: the bank's own slot keeps its stored program.
    if (copyEditBuffer (edit) && isProgramNumber (program))
        std::memcpy (copy.getRawDataPointer() + program * recordSize, edit, (size_t) recordSize);

    return copy;
}

void Bank_Program::setBankData (const juce::uint8* bytes)
{
    // The caller must supply at least bankSize readable bytes, as no length is passed.
    const juce::ScopedLock sl (bankLock);
    data.clearQuick();
    data.addArray (bytes, bankSize);
}

void Bank_Program::setProgramAndEditBuffer (int program, const juce::Array<juce::uint8>& bytes)
{
    if (! isProgramNumber (program))
        return;

    // One lock for both writes, so no other thread that takes it finds the slot new and the edit
    // buffer old.
    const juce::ScopedLock sl (bankLock);
    writeProgram (program, bytes.getRawDataPointer(), bytes.size());
    editBuffer.setRecord (bytes);
}

void Bank_Program::loadProgramIntoEditBuffer (int program)
{
    const juce::ScopedLock sl (bankLock);   // re-entrant: the two steps below form one
    setEditBuffer (getProgramData (program));
}

juce::Array<juce::uint8> Bank_Program::getProgramSysEx (int program) const
{
    // The dump names no slot, so it addresses the synthesizer's edit buffer rather than a stored
    // program.
    return SysExFrame::editBufferDumpOf (getProgramData (program));
}
