// MidiCntrState::handleSysEx with arbitrary messages, during and outside a bulk receive.
//
// Input: one byte of controller state (bulk receive, progress page, receive-all, a header put
// in front), then the message.

#include "ControllerSnapshot.h"
#include "FuzzInput.h"
#include "FuzzSupport.h"
#include "core/controller/MidiCntrState.h"
#include "core/model/DSI_Program.h"
#include "core/protocol/SysExFrame.h"

namespace
{
using Events = juce::Array<juce::uint32>;

// The transfer switches chosen by the input, kept apart from the controller so that the checks go
// by what was set, even if handleSysEx has changed the controller's own fields since.
struct Flags
{
    bool bulkReceive, transferShown, receiveAll;
};

juce::Array<juce::uint8> messageFrom (FuzzInput& input, int steering)
{
    juce::Array<juce::uint8> message;

    // Half the inputs start with a correct header, so the dump paths are reached from the start.
    if ((steering & 0x20) != 0)
    {
        // Bits 6 and 7 of the steering byte pick the command: 0x60 gives (0x60 >> 6) & 3 = 1, the
        // edit-buffer dump. With bit 5 clear those two bits have no effect and the message is the
        // raw input.
        const juce::uint8 commands[] = { SysExFrame::programDump, SysExFrame::editBufferDump, SysExFrame::globalDump,
                                         SysExFrame::requestProgram };
        message = SysExFrame::header();
        message.add (commands[(steering >> 6) & 3]);
    }

    message.addArray (input.takeRest());
    return exactArray (message.getRawDataPointer(), message.size());
}

// Builds the request the controller is expected to send, as a vector because sentToSynth returns
// vectors and the two are compared directly.
std::vector<juce::uint8> request (int bank, int program)
{
    const auto message = SysExFrame::request (SysExFrame::requestProgram, bank, program);
    return { message.begin(), message.end() };
}

// Reads and empties the record of sent messages, so no other sentToSynth call may come between
// handleSysEx and this one, or a message sent by mistake would be missed.
void checkNothingChanged (const ControllerSnapshot& before, MidiCntrState& state, const Events& events)
{
    fuzzCheck (ControllerSnapshot (state) == before, "an ignored message changes nothing");
    fuzzCheck (events.isEmpty(), "an ignored message posts nothing");
    fuzzCheck (sentToSynth().empty(), "an ignored message sends nothing");
}

void checkGlobalDump (const juce::Array<juce::uint8>& message, const ControllerSnapshot& before,
                      MidiCntrState& state, const Events& events)
{
    const ControllerSnapshot after (state);
    fuzzCheck (after.banksEqual (before) && after.editBuffer == before.editBuffer, "a global dump leaves the programs");
    fuzzCheck (state.link.online, "a global dump brings the synthesizer on line");
    fuzzCheck (events == Events { MidiCode::eventOnline }, "a global dump posts on line");

    // Pairs begin after the first four bytes, low part first: 05 and 0A make 5 + 16 * 10 = 165.
    // The cast keeps the low eight bits when a byte is above 15. Stopping before the last byte
    // leaves the closing F7 out of the pairs.
    for (int i = 4, j = 0; i < message.size() - 1; i += 2, ++j)
        fuzzCheck (state.link.globals[j] == (juce::uint8) (message[i] + 16 * message[i + 1]), "globals are the nibble pairs");

    // A dump shorter than an earlier one leaves the old tail in place, so the expected length is
    // the larger of the two. A message of 9 bytes holds (9 - 4) / 2 = 2 pairs; one of 4 bytes
    // holds none.
    const int pairs = juce::jmax (0, (message.size() - 4) / 2);
    fuzzCheck (state.link.globals.size() == juce::jmax (pairs, before.globals.size()), "globals grow only to the dump's length");
}

void checkBulkProgram (int bank, int program, const Flags& flags, const Events& events)
{
    // Fetched once for all the branches below, because the call also empties the record.
    const auto sent = sentToSynth();
    // The program fills the low eight bits and the bank the bits above: bank 2, program 5 adds (2
    // << 8) + 5 = 517 to the event code.
    const auto progress = MidiCode::eventTransferProgress + (juce::uint32) ((bank << 8) + program);

    if (! flags.transferShown)
    {
        fuzzCheck (events.isEmpty() && sent.empty(), "a bulk dump without the progress page only stores");
        return;
    }

    if (program < 127)
    {
        fuzzCheck (events == Events { progress }, "a bulk dump reports its progress");
        fuzzCheck (sent == std::vector<std::vector<juce::uint8>> { request (bank, program + 1) }, "the next program is asked for");
    }
    else if (flags.receiveAll && bank != 3)
    {
        // With receive-all, program 127 of bank 1 leads to a request for program 0 of bank 2. Bank
        // 3 is left out by the condition, which is where the run ends.
        fuzzCheck (events == Events { progress }, "a bank's last dump reports its progress");
        fuzzCheck (sent == std::vector<std::vector<juce::uint8>> { request (bank + 1, 0) }, "receive-all goes on with the next bank");
    }
    else
    {
        // Reached by program 127 without receive-all, or by program 127 of bank 3 with it. The
        // three events must come in this order.
        fuzzCheck ((events == Events { progress, MidiCode::eventBankChanged, MidiCode::eventTransferFinished }),
                   "the last dump ends the transfer");
        fuzzCheck (sent.empty(), "nothing is asked for after the last dump");
    }
}

void checkProgramDump (const juce::Array<juce::uint8>& message, const ControllerSnapshot& before,
                       MidiCntrState& state, const Events& events, const Flags& flags)
{
    // The length tells the two kinds of dump apart, not the command byte: commands 0x02 and 0x03
    // both lead here, and either one with a program dump's length is expected to be handled as a
    // program dump.
    const bool isProgramDump = message.size() == DSI_Program::programDumpSize;

    if (! isProgramDump && message.size() != DSI_Program::editBufferDumpSize)
        return checkNothingChanged (before, state, events);

    // The packed data starts at index 6 in a program dump, after the bank and program bytes, and
    // at index 4 in an edit-buffer dump, which has neither. Both lengths are settled above, so the
    // offset fits the message.
    const auto record = DSI_Program::unpack (message.getRawDataPointer() + (isProgramDump ? 6 : 4));
    const ControllerSnapshot after (state);

    if (! isProgramDump)
    {
        fuzzCheck (after.banksEqual (before), "an edit-buffer dump changes no bank");
        fuzzCheck (after.editBuffer == record, "an edit-buffer dump becomes the edit buffer");
        fuzzCheck (events == Events { MidiCode::eventReloaded }, "an edit-buffer dump posts a reload");
        return;
    }

    const int bank = message[4];
    const int program = message[5];

    // Both numbers come straight from the message and can be as high as 255, so this test has to
    // come before the bank list is indexed.
    if (bank >= MidiCntrState::numberedBanks || program >= 128)
        return checkNothingChanged (before, state, events);

    fuzzCheck (state.bankSet.bankList[bank]->getProgramData (program) == record, "a program dump lands in its slot");
    fuzzCheck (after.banksEqualExcept (before, bank, program), "a program dump touches only its slot");

    if (flags.bulkReceive)
    {
        fuzzCheck (after.editBuffer == before.editBuffer, "a bulk dump leaves the edit buffer");
        fuzzCheck (after.midiBank == before.midiBank && after.midiProgram == before.midiProgram, "a bulk dump selects nothing");
        return checkBulkProgram (bank, program, flags, events);
    }

    fuzzCheck (after.editBuffer == record, "a program dump becomes the edit buffer");
    fuzzCheck (state.link.midiBank == bank && state.link.midiProgram == program, "a program dump selects its slot");
    fuzzCheck ((events == Events { MidiCode::eventBankChanged, MidiCode::eventReloaded }), "a program dump posts bank change and reload");
    fuzzCheck (sentToSynth().empty(), "a single program dump asks for nothing");
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Makes the controller before the first input, so that its slow start-up is not counted as
    // part of one.
    sharedController();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    auto& state = sharedController();
    FuzzInput input (data, size);
    const int steering = input.takeByte();
    const Flags flags { (steering & 1) != 0, (steering & 2) != 0, (steering & 4) != 0 };

    // The controller outlives the input, so its switches are set afresh, and waiting events and
    // sent messages are emptied; otherwise the checks would blame this message for what an earlier
    // one left.
    state.link.bulkReceive = flags.bulkReceive;
    state.link.transferShown = flags.transferShown;
    state.link.transferKind = flags.receiveAll ? 7 : 0;
    state.editorPrefs.scanMode = false;
    state.takeEvents();
    sentToSynth();

    const auto message = messageFrom (input, steering);
    // Taken after the switches are set, so that a difference found later comes from handleSysEx
    // alone.
    const ControllerSnapshot before (state);

    state.handleSysEx (message);

    const auto events = state.takeEvents();
    checkControllerShape (state);

    // A JUCE array gives 0 for an index outside it, so a message of fewer than three bytes fails
    // this test and counts as ignored. The command byte below relies on the same rule.
    if (message[2] != 0x29)
        return checkNothingChanged (before, state, events), 0;

    switch (message[3])
    {
        case 0x02:
        case 0x03: checkProgramDump (message, before, state, events, flags); break;
        case 0x0F: checkGlobalDump (message, before, state, events); break;
        default:   checkNothingChanged (before, state, events); break;
    }

    return 0;
}
