#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/protocol/PackedRecord.h"
#include "core/protocol/SysExFrame.h"

/** One 256-byte program record of the synthesizer and its packed form (SysExFrame frames it).

    A short-lived data holder: it decodes a dump, builds the initial program or carries what a
    file reader found. Not thread safe; whoever makes one uses it on one thread and frees it.
*/
class DSI_Program : public juce::Component
{
public:
    static constexpr int recordSize = PackedRecord::recordSize;
    static constexpr int packedSize = PackedRecord::packedSize;
    static constexpr int editBufferDumpSize = SysExFrame::editBufferDumpSize;
    static constexpr int programDumpSize = SysExFrame::programDumpSize;
    static constexpr int nameOffset = 184;
    static constexpr int nameLength = 16;
    /** Where a record keeps its sound category; also that category's parameter number. */
    static constexpr int categoryOffset = 117;

    DSI_Program();

    juce::String getName();
    void setName (const juce::String& text);
    void setData (const juce::Array<juce::uint8>& bytes);
    bool loadFromBytes (const juce::Array<juce::uint8>& bytes);
    int collectProgramDumps (const juce::Array<juce::uint8>& stream);
    /** Exactly 293 packed bytes become the record; any other length changes nothing. */
    void unpackSysExData (const juce::Array<juce::uint8>& packed);
    /** The edit-buffer dump of `record` (missing bytes count as 0), kept in `sysEx` too. */
    juce::Array<juce::uint8> makeEditBufferSysEx (const juce::Array<juce::uint8>& record);

    /** The name filter: a character code from 20 to 159 is kept, anything else becomes a blank. */
    static int toProgramChar (juce::juce_wchar c);

    /** 256 record bytes (missing ones count as 0) to the 293-byte packed form. */
    static juce::Array<juce::uint8> pack (const juce::Array<juce::uint8>& record);

    /** 293 packed bytes to 256 record bytes; the caller checks the length. */
    static juce::Array<juce::uint8> unpack (const juce::uint8* packed);

    /** The record of the embedded initial program, named "Untitled ". */
    static juce::Array<juce::uint8> initialRecord();

    juce::String name;
    juce::Array<juce::uint8> data;
    /** The last dump `makeEditBufferSysEx` made. */
    juce::Array<juce::uint8> sysEx;
    int dumpCount = 0;

private:
    void loadInitialProgram();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DSI_Program)
};
