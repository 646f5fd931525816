// The processor, its controller and the MIDI ports in this process, on the threads a host and
// the MIDI devices give them: an audio thread processing blocks, a host thread automating,
// switching programs and saving and restoring chunks, the synthesizer and the keyboard
// controller playing into the input ports on a MIDI thread, and this test's thread as the
// message thread that drains the ports and the relays. Bounded by iteration counts.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/plugin/QuorixAudioProcessor.h"
#include "core/ports/MIDI_IN_Control.h"
#include "core/ports/MIDI_KBC_Control.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/common/StartLine.h"
#include "tests/support/synth/NrpnWire.h"
#include "tests/support/synth/SynthRig.h"

namespace
{
constexpr int blockSize = 256;

juce::MemoryBlock bankChunkOf (int seed)
{
    juce::MemoryBlock chunk ("ZurodIvuvinBankVersion100", 25);

    for (int p = 0; p < 128; ++p)
    {
        const auto record = SimulatedMophoX4::makeRecord (seed % 4, p);
        chunk.append (record.data(), record.size());
    }

    return chunk;
}

void runAudio (QuorixAudioProcessor& processor, StartLine& start, int blocks)
{
    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    start.arriveAndWait();

    for (int b = 0; b < blocks; ++b)
    {
        audio.clear();
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + b % 24, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 99, 3), 10);
        midi.addEvent (juce::MidiMessage::noteOff (1, 48 + b % 24), 100);

        // The framework's wrapper holds the callback lock around every block.
        const juce::ScopedLock sl (processor.getCallbackLock());
        processor.processBlock (audio, midi);
    }
}

void runHostCalls (QuorixAudioProcessor& processor, StartLine& start, int rounds)
{
    start.arriveAndWait();

    for (int r = 0; r < rounds; ++r)
    {
        processor.setParameterValue ((r * 37) % 185, (float) ((r * 13) % 101) / 100.0f);
        processor.setParameterValue (20, (float) (r % 165) / 164.0f);
        juce::MemoryBlock chunk;

        switch (r % 5)
        {
            case 0:
                processor.setCurrentProgram ((r * 7) % 128);
                break;
            case 1:
                processor.getStateInformation (chunk);
                processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
                break;
            case 2:
                processor.getCurrentProgramStateInformation (chunk);
                processor.setCurrentProgramStateInformation (chunk.getData(), (int) chunk.getSize());
                break;
            case 3:
                processor.changeProgramName ((r * 5) % 128, "Stress " + juce::String (r));
                break;
            default:
                chunk = bankChunkOf (r);
                processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
                break;
        }
    }
}

void runMidiInputs (SynthRig& rig, StartLine& start, int rounds)
{
    start.arriveAndWait();

    for (int r = 0; r < rounds; ++r)
    {
        rig.synth.turnKnob (21 + r % 10, (r * 11) % 128);
        rig.keyboard ({ 0x90, (juce::uint8) (60 + r % 12), 80 });
        rig.keyboard ({ 0xB0, (juce::uint8) (r % 2 == 0 ? 7 : 99), 5 });   // 99 is queued, never forwarded

        if (r % 5 == 0)
            rig.synth.sendProgramDump (r % 4, (r * 3) % 128);

        if (r % 7 == 0)
            rig.synth.sendEditBufferDump();
    }
}

void checkWhole (MidiCntrState& state)
{
    for (auto* bank : state.bankSet.bankList)
        EXPECT_EQ (256, bank->getProgramData (127).size());

    EXPECT_EQ (256, state.bankSet.workingBank->getProgramData (127).size());
    EXPECT_EQ (256, state.bankSet.workingBank->getEditBuffer().size());
}
}

TEST (ControllerStressTest, ProcessorPortsAndControllerOnTheirOwnThreadsStayWhole)
{
    SynthRig rig ({ { 44, "1" } }, false);
    QuorixAudioProcessor processor;
    rig.external = &processor.state;
    auto& state = processor.state;
    processor.setRateAndBufferSizeDetails (44100.0, blockSize);
    processor.prepareToPlay (44100.0, blockSize);

    std::atomic<int> running { 3 };
    StartLine start (3);
    std::thread audio ([&] { runAudio (processor, start, 10000); --running; });
    std::thread host ([&] { runHostCalls (processor, start, 4000); --running; });
    std::thread midi ([&] { runMidiInputs (rig, start, 4000); --running; });

    // This thread is the message thread: it drains the ports and relays while the others run.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return running.load() == 0; }, 120000));
    audio.join();
    host.join();
    midi.join();

    for (const int value : { 3, 77 })
    {
        rig.synth.turnKnob (21, value);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return state.bankSet.workingBank->getEditBufferByte (21) == value; }));
    }

    checkWhole (state);
    EXPECT_LE (state.takeEvents().size(), 8192);
    EXPECT_TRUE (state.ports.midiIn->takeQueue().isEmpty());
    EXPECT_TRUE (state.ports.kbcIn->takeQueue().isEmpty());

    ASSERT_TRUE (rig.settle());
    const auto wire = rig.synth.received();
    EXPECT_EQ (-1, NrpnWire::firstCutForm (wire)) << "an NRPN form was cut on the wire";
    EXPECT_GT (NrpnWire::countControllers (wire, 99), 0);

    juce::MemoryBlock bank, program;
    processor.getStateInformation (bank);
    processor.getCurrentProgramStateInformation (program);
    EXPECT_EQ ((size_t) 32793, bank.getSize());
    EXPECT_EQ ((size_t) 285, program.getSize());

    const auto other = bankChunkOf (3);
    processor.setStateInformation (other.getData(), (int) other.getSize());
    juce::MemoryBlock restored;
    processor.getStateInformation (restored);
    EXPECT_EQ (other, restored);

    processor.releaseResources();
}

// The editor's channel menu sets the controller's channel on the message thread while the host
// automates on its own thread: each NRPN form goes out whole on one channel, old or new.
TEST (ControllerStressTest, TheChannelChangesWhileTheHostAutomates)
{
    SynthRig rig;
    auto& state = rig.controller();
    std::atomic<bool> done { false };

    std::thread host ([&] {
        for (int r = 0; r < 3000; ++r)
            state.setParameterFromHost ((r * 7) % 100, r % 128);

        done = true;
    });

    for (int c = 0; ! done.load(); ++c)
    {
        state.ports.channel = 1 + c % 16;
        std::this_thread::yield();
    }

    host.join();

    ASSERT_TRUE (rig.settle());
    const auto wire = rig.synth.received();
    EXPECT_EQ (-1, NrpnWire::firstCutForm (wire)) << "an NRPN form was cut or spread over two channels";
    EXPECT_GT (NrpnWire::countControllers (wire, 99), 0);
}

// Each time the editor opens it writes its controls' display codes into the controller, on the
// message thread, while the host may ask for parameter texts on its own: every text the host
// gets is the value's text under the old code or the new one.
TEST (ControllerStressTest, DisplayCodesChangeWhileTheHostAsksForParameterTexts)
{
    SynthRig rig ({}, false);
    QuorixAudioProcessor processor;
    auto& codes = processor.state.tables.displayCode;
    constexpr int slot = 25;
    const juce::uint16 after = 2;
    const float value = 100.0f / (float) processor.state.tables.maximum[slot];
    const auto textBefore = processor.parameterText (slot, value);
    const auto textAfter = ParDes::valueText (after, 100);
    ASSERT_NE (textBefore, textAfter);

    std::atomic<bool> done { false };
    std::atomic<int> unexpected { 0 };

    std::thread host ([&] {
        for (int r = 0; r < 20000; ++r)
        {
            const auto text = processor.parameterText (slot, value);
            unexpected += (text == textBefore || text == textAfter) ? 0 : 1;

            for (int i = 0; i < QuorixAudioProcessor::numHostParameters; i += 23)
                processor.parameterText (i, 0.5f);
        }

        done = true;
    });

    juce::Array<juce::uint16> original;

    for (int i = 0; i <= 114; ++i)
        original.add (codes[i]);

    for (int round = 0; ! done.load(); ++round)
        for (int i = 0; i <= 114; ++i)
            codes.set (i, (i == slot && round % 2 == 1) ? after : original[i]);

    host.join();
    EXPECT_EQ (0, unexpected.load());
}
