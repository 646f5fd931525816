#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "DSI_Program.h"
#include "EditBuffer.h"

/** A named bank of 128 program records, and (in the working bank) the edit buffer.

    The working bank is used by host calls on any thread and by the message thread, so every
    operation holds the bank's own lock for its whole length and takes no other lock meanwhile;
    only the one-byte edit-buffer calls take none (the host makes them on its audio thread, see
    EditBuffer). Once filled, `data` stays 32768 bytes and the edit buffer 256 bytes; later
    writes go in place.
*/
class Bank_Program : public juce::Component
{
public:
    static constexpr int programCount = 128;
    static constexpr int recordSize = 256;
    static constexpr int bankSize = programCount * recordSize;
    static constexpr int factoryBankCount = 3;
    /** Banks 0 to 3 are the user banks U1 to U4; 4 to 7 the factory banks F1 to F4. */
    static constexpr int userBankCount = 4;

    Bank_Program() = default;

    /** How a location writes the program's number: in three digits, as the program lists show
        it, or without leading zeros, as a transfer's progress does. */
    enum ProgramNumberForm
    {
        threeDigits,
        plainNumber
    };

    /** "U1" .. "U4", "F1" .. "F4": a bank as the screens name it; empty for a bank number
        outside 0 to 7. */
    static juce::String bankText (int bank);

    /** "U1:001" .. "F4:128" (or "U1:1" .. "F4:128" with plain numbers): where a program lies;
        empty for a bank number outside 0 to 7. */
    static juce::String locationText (int bank, int program, ProgramNumberForm form = threeDigits);

    void initBank();
    juce::String getProgramName (int program) const;
    void setProgramName (int program, const juce::String& text);
    void setProgramData (int program, const juce::Array<juce::uint8>& bytes);
    juce::Array<juce::uint8> getProgramData (int program) const;
    /** The edit-buffer dump of program `program`. */
    juce::Array<juce::uint8> getProgramSysEx (int program) const;
    /** The name filter (DSI_Program) for the first character of `character`. */
    static int toProgramChar (const juce::String& character) { return DSI_Program::toProgramChar (character[0]); }
    void importProgramDumps (const juce::Array<juce::uint8>& stream);
    void loadFactoryBank (int number);
    void loadBankFromFileImage (int number, const juce::Array<juce::uint8>& image);
    void setEditBuffer (const juce::Array<juce::uint8>& bytes);
    juce::Array<juce::uint8> getEditBuffer() const;
    juce::String getEditBufferName() const;
    juce::MemoryBlock storeEditBuffer (int program);

    /** One edit-buffer byte (0 outside the record); the host's parameter calls use these. They
        take no lock and never wait. */
    int getEditBufferByte (int index) const;
    void setEditBufferByte (int index, int value);

    /** The whole bank, 32768 bytes. */
    juce::Array<juce::uint8> getBankData() const;

    /** The whole bank with the edit buffer in the place of program `program`, as one step; the
        bank itself stays as it is (the host's bank chunk). */
    juce::Array<juce::uint8> getBankDataWithEditBuffer (int program) const;

    /** Every program := the 32768 bytes at `bytes`, as one step. */
    void setBankData (const juce::uint8* bytes);

    /** Program `program` := `bytes` and the edit buffer := the same bytes, as one step. */
    void setProgramAndEditBuffer (int program, const juce::Array<juce::uint8>& bytes);

    /** Edit buffer := program `program`, as one step. */
    void loadProgramIntoEditBuffer (int program);

    juce::String bankName;

private:
    static bool isProgramNumber (int program) { return program >= 0 && program < programCount; }
    static juce::String nameFromBytes (const juce::uint8* nameBytes);
    void writeProgram (int program, const juce::uint8* bytes, int count);
    /** The edit buffer's bytes (all 0 while it is empty); whether it holds a record. */
    bool copyEditBuffer (juce::uint8 (&copy)[recordSize]) const;

    juce::Array<juce::uint8> data;
    EditBuffer editBuffer;
    juce::CriticalSection bankLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Bank_Program)
};
