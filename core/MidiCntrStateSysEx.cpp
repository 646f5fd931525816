/*
 * Builds the requests sent to the synthesizer and takes in its dumps. handleSysEx sorts a message
 * by its fourth byte: a program dump ends in the edit buffer, a bank slot or both, and a global
 * dump marks the synthesizer as online. In a bulk transfer with progress shown, storing one
 * program requests the next, so the replies themselves drive the transfer.
 */
#include "MidiCntrState.h"

#include "DSI_Program.h"
#include "MIDI_OUT_Control.h"

juce::Array<juce::uint8> MidiCntrState::makeSysExHeader()
{
    return { 0xF0, 0x01, 0x29 };
}

void MidiCntrState::sendRequest (int type, int bank, int program)
{
    auto message = makeSysExHeader();

    // Bank and program are masked to 7 bits because a SysEx data byte may not have its top bit
    // set. An unknown type sends nothing.
    switch (type)
    {
        case 5:  message.addArray ({ (juce::uint8) 0x05, (juce::uint8) (bank & 0x7F), (juce::uint8) (program & 0x7F), (juce::uint8) 0xF7 }); break;
        case 6:  message.addArray ({ (juce::uint8) 0x06, (juce::uint8) 0xF7 }); break;
        case 14: message.addArray ({ (juce::uint8) 0x0E, (juce::uint8) 0xF7 }); break;
        default: return;
    }

    ports.midiOut->sendSysEx (message);
}

void MidiCntrState::probeConnection()
{
    // Cleared before the request goes out; handleGlobalDump sets it again when a global dump
    // arrives.
    online = false;
    postEvent (eventOffline);
    sendRequest (14, 0, 0);
}

void MidiCntrState::handleSysEx (const juce::Array<juce::uint8>& message)
{
    // Array's index operator returns 0 past the end, so a message too short to have this byte is
    // dropped here.
    if (message[2] != 0x29)
        return;

    switch (message[3])
    {
        case 0x02:
        case 0x03: handleProgramDump (message); break;
        case 0x0F: handleGlobalDump (message); break;
        default:   break;
    }
}

void MidiCntrState::handleProgramDump (const juce::Array<juce::uint8>& message)
{
    const bool isProgramDump = message.size() == DSI_Program::programDumpSize;

    if (! isProgramDump && message.size() != DSI_Program::editBufferDumpSize)
        return;

    // A program dump has its bank and program in bytes 4 and 5, so its packed data starts two
    // bytes later than in an edit buffer dump.
    const int packedStart = isProgramDump ? 6 : 4;
    const auto record = DSI_Program::unpack (message.getRawDataPointer() + packedStart);

    if (! isProgramDump)
    {
        banks.workingBank->setEditBuffer (record);
        postEvent (eventReloaded);
        return;
    }

    const int bank = message[4];
    const int program = message[5];

    // A slot that does not exist is no dump of ours; taking its program number would leave a
    // selection that later reads an empty program into the edit buffer.
    if (bank >= numberedBanks || program >= Bank_Program::programCount)
        return;

    if (bulkReceive)
    {
        storeBulkProgram (bank, program, record);
        return;
    }

    midiBank = bank;
    midiProgram = program;
    banks.bankList[midiBank]->setProgramData (midiProgram, record);
    postEvent (eventBankChanged);
    banks.workingBank->setEditBuffer (record);
    postEvent (eventReloaded);
}

void MidiCntrState::storeBulkProgram (int bank, int program, const juce::Array<juce::uint8>& record)
{
    banks.bankList[bank]->setProgramData (program, record);

    if (! transferShown)
        return;

    // The bank sits above the low byte: bank 1, program 5 adds 256 + 5 = 261.
    postEvent (eventTransferProgress + (juce::uint32) ((bank << 8) + program));

    if (program < Bank_Program::programCount - 1)
    {
        sendRequest (5, bank, program + 1);
    }
    else if (transferKind == 7 && bank != 3)
    {
        // Kind 7 runs on into the next bank until bank 3 is done; other kinds finish after one
        // bank.
        sendRequest (5, bank + 1, 0);
    }
    else
    {
        postEvent (eventBankChanged);
        postEvent (eventTransferFinished);
    }
}

void MidiCntrState::handleGlobalDump (const juce::Array<juce::uint8>& message)
{
    int j = 0;

    for (int i = 4; i < message.size() - 1; i += 2, ++j)
    {
        // Each value comes as two bytes, low half first: 5 then 2 gives 5 + 16 * 2 = 37.
        const auto value = (juce::uint8) (message[i] + 16 * message[i + 1]);

        if (j < globals.size())
            globals.set (j, value);
        else
            globals.add (value);
    }

    online = true;

    if (editorPrefs.scanMode)
    {
        settings.entries.set (1, juce::String (editorPrefs.scanInPort));
        settings.entries.set (2, juce::String (editorPrefs.scanOutPort));
        settings.readWriteSettings (1);
    }

    postEvent (eventOnline);
}
