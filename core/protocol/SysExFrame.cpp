/*
 * Builds and reads the synthesizer's SysEx messages. Every built message starts from header() plus
 * a command byte, and both dump builders append the output of PackedRecord::pack before the
 * closing F7. Reading a dump goes the other way: the message length gives the start of the packed
 * bytes, which PackedRecord::unpack turns back into a record.
 */
#include "SysExFrame.h"

#include "PackedRecord.h"

// Both sums count the bytes before the record, the 293 packed bytes and the F7: 4 + 293 + 1 = 298
// and 6 + 293 + 1 = 300. Since readDump tells the two kinds apart by length, these sizes must stay
// different.
static_assert (SysExFrame::editBufferDumpSize == 4 + PackedRecord::packedSize + 1);
static_assert (SysExFrame::programDumpSize == 6 + PackedRecord::packedSize + 1);

namespace
{
constexpr juce::uint8 endOfSysEx = 0xF7;

juce::Array<juce::uint8> commandMessage (juce::uint8 command)
{
    auto message = SysExFrame::header();
    message.add (command);
    return message;
}
}

juce::Array<juce::uint8> SysExFrame::header()
{
    return { 0xF0, manufacturer, device };
}

juce::Array<juce::uint8> SysExFrame::request (int command, int bank, int program)
{
    if (command != requestProgram && command != requestEditBuffer && command != requestGlobals)
        return {};

    auto message = commandMessage ((juce::uint8) command);

    if (command == requestProgram)
        message.addArray ({ (juce::uint8) (bank & 0x7F), (juce::uint8) (program & 0x7F) });

    message.add (endOfSysEx);
    return message;
}

juce::Array<juce::uint8> SysExFrame::programDumpOf (int bank, int program, const juce::Array<juce::uint8>& record)
{
    auto message = commandMessage (programDump);
    message.add ((juce::uint8) (bank & 0x7F));
    message.add ((juce::uint8) (program & 0x7F));
    message.addArray (PackedRecord::pack (record));
    message.add (endOfSysEx);
    return message;
}

juce::Array<juce::uint8> SysExFrame::editBufferDumpOf (const juce::Array<juce::uint8>& record)
{
    auto message = commandMessage (editBufferDump);
    message.addArray (PackedRecord::pack (record));
    message.add (endOfSysEx);
    return message;
}

int SysExFrame::commandOf (const juce::Array<juce::uint8>& message)
{
    return message.size() > 3 && message[2] == device ? message[3] : -1;
}

bool SysExFrame::isDumpOf (const juce::Array<juce::uint8>& message, Command command)
{
    return message.size() > 4 && message[1] == manufacturer && message[2] == device && message[3] == command;
}

int SysExFrame::packedStartFor (int size)
{
    switch (size)
    {
        case programDumpSize:    return 6;
        case editBufferDumpSize: return 4;
        default:                 return -1;
    }
}

std::optional<SysExFrame::Dump> SysExFrame::readDump (const juce::Array<juce::uint8>& message)
{
    const int start = packedStartFor (message.size());

    // This check is also what guarantees unpack its 293 bytes, because unpack gets a bare pointer
    // and no length.
    if (start < 0)
        return std::nullopt;

    Dump dump;
    dump.toSlot = message.size() == programDumpSize;
    dump.bank = dump.toSlot ? message[4] : 0;
    dump.program = dump.toSlot ? message[5] : 0;
    dump.record = PackedRecord::unpack (message.getRawDataPointer() + start);
    return dump;
}

juce::Array<juce::uint8> SysExFrame::readGlobals (const juce::Array<juce::uint8>& message)
{
    juce::Array<juce::uint8> values;

    // The pair 0x0A, 0x05 gives 10 + 16 * 5 = 90. A message of five bytes or fewer gives an empty
    // array.
    for (int i = 4; i < message.size() - 1; i += 2)
        values.add ((juce::uint8) (message[i] + 16 * message[i + 1]));

    return values;
}
