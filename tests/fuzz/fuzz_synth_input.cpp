// The synthesizer and keyboard-controller input ports fed arbitrary MIDI, in the pieces a
// device layer may hand over (whole messages, SysEx in pieces, real-time bytes between them)
// or as a raw byte stream cut up by JUCE's own stream parser (running status, stray bytes),
// drained by the controller at points the input chooses.
//
// Input: one steering byte (pass-through switches, bulk-receive state, stream mode), then
// operations: low three bits 0 = the controller drains the ports, 1 = an audio block collects
// the host's MIDI, 2 = a piece for the keyboard port, otherwise a piece for the synthesizer
// port; the piece's length is the operation's top five bits plus one.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_basics/midi/juce_MidiDataConcatenator.h>

#include "FuzzInput.h"
#include "FuzzSupport.h"
#include "SysExCollectorModel.h"
#include "core/controller/MidiCntrState.h"
#include "core/ports/MIDI_IN_Control.h"
#include "core/ports/MIDI_KBC_Control.h"

namespace
{
bool isNrpnController (const std::vector<juce::uint8>& bytes)
{
    return bytes.size() == 3 && (bytes[0] & 0xF0) == 0xB0
        && (bytes[1] == 6 || bytes[1] == 38 || bytes[1] == 98 || bytes[1] == 99);
}

bool isKnownEvent (juce::uint32 code, const MidiCntrState& state)
{
    switch (code >> 24)
    {
        case 0x11: case 0x12: case 0x13: case 0x16: case 0x17: case 0x19: return true;
        case 0x10:
        {
            // Parameter values reach the host through the relay, except one above its slot's
            // maximum, which the host cannot carry: that one the editor is told of directly.
            const int index = (int) ((code >> 8) & 0xFFFF);
            const int value = (int) (code & 0xFF);
            return juce::isPositiveAndBelow (index, ParameterTables::slots) && value > state.tables.maximum[index];
        }
        default: break;
    }

    const int kind = MidiCode::packedKind (code);
    return code < 0x10000000 && kind >= 0x80 && kind <= 0xE0;
}

class SynthInputRun
{
public:
    SynthInputRun (MidiCntrState& controller, bool streamMode)
        : state (controller), stream (streamMode), model (MIDI_IN_Control::completeSysExKept)
    {
    }

    void synthPiece (const juce::Array<juce::uint8>& bytes)
    {
        if (bytes.isEmpty())
            return;

        if (stream)
        {
            synthStream.pushMidiData (bytes.getRawDataPointer(), bytes.size(), 0.0, (juce::MidiInput*) nullptr, *state.ports.midiIn);
            return;
        }

        const juce::MidiMessage message (bytes.getRawDataPointer(), bytes.size());
        state.ports.midiIn->handleIncomingMidiMessage (nullptr, message);

        if (const auto code = MidiCode::packMidiMessage (message); code != 0)
            expectedCodes.add (code);
        else
            model.piece (bytes.getRawDataPointer(), bytes.size());
    }

    void keyboardPiece (const juce::Array<juce::uint8>& bytes)
    {
        if (bytes.isEmpty())
            return;

        if (stream)
            keyboardStream.pushMidiData (bytes.getRawDataPointer(), bytes.size(), 0.0, (juce::MidiInput*) nullptr, *state.ports.kbcIn);
        else
            state.ports.kbcIn->handleIncomingMidiMessage (nullptr, juce::MidiMessage (bytes.getRawDataPointer(), bytes.size()));
    }

    void drain()
    {
        checkCollected();
        state.handleSynthInput();
        state.handleKbcInput();

        fuzzCheck (state.ports.midiIn->takeQueue().isEmpty() && state.ports.midiIn->takeSysEx().isEmpty(), "a drain takes everything complete");
        fuzzCheck (state.ports.kbcIn->takeQueue().isEmpty(), "a drain takes the keyboard queue");
        checkOpenMessage();
        expectedCodes.clear();
        model.clearComplete();
        checkAfterHandling();
    }

    void audioBlock()
    {
        juce::MidiBuffer hostBuffer;
        state.hostRouting.processHostMidi (hostBuffer, 512, 44100);

        for (const auto event : hostBuffer)
        {
            fuzzCheck (event.numBytes >= 2 && event.numBytes <= 3, "the host gets short messages only");
            fuzzCheck (event.data[0] >= 0x80 && event.data[0] < 0xF0, "the host gets channel messages only");
            fuzzCheck (event.samplePosition >= 0 && event.samplePosition < 512, "host MIDI lies inside the block");
        }
    }

private:
    void checkCollected()
    {
        for (const auto& message : state.ports.midiIn->completeSysEx)
            fuzzCheck (message.size() >= 2 && message.getFirst() == 0xF0 && message.getLast() == 0xF7,
                       "a complete SysEx runs from F0 to F7");

        for (const auto code : state.ports.midiIn->queue)
            fuzzCheck (MidiCode::packedKind (code) >= 0x80 && MidiCode::packedKind (code) <= 0xE0, "queued codes are short messages");

        // A piece cut shorter than its message (outside what a device layer hands over) is
        // queued as code 0, which the controller ignores.
        for (const auto code : state.ports.kbcIn->queue)
        {
            const int kind = MidiCode::packedKind (code);
            fuzzCheck (code == 0 || kind == 0x80 || kind == 0x90 || kind == 0xB0 || kind == 0xE0, "the keyboard queues playing messages only");
        }

        checkOpenMessage();

        if (stream)
            return;

        fuzzCheck (state.ports.midiIn->queue == expectedCodes, "every short message is queued once, in order");
        fuzzCheck ((int) model.completeMessages().size() == state.ports.midiIn->completeSysEx.size(), "no complete SysEx is lost or added");

        for (int i = 0; i < state.ports.midiIn->completeSysEx.size(); ++i)
            fuzzCheck (state.ports.midiIn->completeSysEx.getReference (i) == model.completeMessages()[(size_t) i], "SysEx is collected as sent");

        fuzzCheck (state.ports.midiIn->sysEx == model.openMessage(), "the open SysEx holds what came so far");
    }

    void checkOpenMessage()
    {
        const auto& open = state.ports.midiIn->sysEx;
        fuzzCheck (open.isEmpty() || (open.getFirst() == 0xF0 && open.getLast() != 0xF7), "an open SysEx starts with F0 and is not complete");
    }

    void checkAfterHandling()
    {
        checkControllerShape (state);

        for (const auto code : state.takeEvents())
            fuzzCheck (isKnownEvent (code, state), "every event has a known code");

        for (const auto& sent : sentToSynth())
        {
            fuzzCheck (! sent.empty(), "nothing empty is sent");

            if (sent[0] == 0xF0)
                fuzzCheck (sent.size() == 7 && sent[3] == 0x05 && sent.back() == 0xF7, "the only SysEx sent is the next program's request");
            else
                fuzzCheck (! isNrpnController (sent), "the keyboard never sends parts of an NRPN form");
        }

        fuzzCheck (state.link.midiBank >= 0 && state.link.midiBank < MidiCntrState::numberedBanks, "the selected bank exists");
        fuzzCheck (state.link.midiProgram >= 0 && state.link.midiProgram < 128, "the selected program exists");

        // The processor would drain the relays on the message thread; here they are dropped.
        for (auto* relay : { state.relays.parameterRelay.get(), state.relays.gestureBeginRelay.get(), state.relays.gestureEndRelay.get() })
        {
            for (const int index : relay->indices)
                fuzzCheck (index >= 0 && index < MidiCntrState::parameterSlots, "only parameter slots are relayed");

            relay->values.clearQuick();
            relay->indices.clearQuick();
            relay->gestureBegin.clearQuick();
            relay->gestureEnd.clearQuick();
        }
    }

    MidiCntrState& state;
    const bool stream;
    SysExCollectorModel model;
    juce::Array<juce::uint32> expectedCodes;
    juce::MidiDataConcatenator synthStream { 256 };
    juce::MidiDataConcatenator keyboardStream { 256 };
};

void resetPorts (MidiCntrState& state)
{
    state.ports.midiIn->takeQueue();

    while (! state.ports.midiIn->takeSysEx().isEmpty()) {}

    state.ports.midiIn->sysEx.clear();
    state.ports.kbcIn->takeQueue();
    state.takeEvents();
    sentToSynth();
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    sharedController();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    auto& state = sharedController();
    resetPorts (state);

    FuzzInput input (data, size);
    const int steering = input.takeByte();
    state.hostRouting.thruInToHost = (steering & 1) != 0;
    state.hostRouting.thruKbcToHost = (steering & 2) != 0;
    state.link.bulkReceive = (steering & 4) != 0;
    state.link.transferShown = (steering & 8) != 0;
    state.link.transferKind = (steering & 0x40) != 0 ? 7 : 0;

    SynthInputRun run (state, (steering & 0x10) != 0);

    while (! input.isExhausted())
    {
        const int operation = input.takeByte();
        const auto length = (std::size_t) (operation >> 3) + 1;

        switch (operation & 7)
        {
            case 0:  run.drain(); break;
            case 1:  run.audioBlock(); break;
            case 2:  run.keyboardPiece (input.takeBytes (length)); break;
            default: run.synthPiece (input.takeBytes (length)); break;
        }
    }

    run.drain();
    run.audioBlock();
    return 0;
}
