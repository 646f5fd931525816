// The built plug-in in the VST host with every thread busy at once: the host's audio thread
// processing blocks with MIDI and a playing transport, a second host thread automating,
// switching programs, saving and restoring chunks and renaming programs, and the simulated
// synthesizer turning knobs and sending dumps on its own thread, while the plug-in's message
// thread drains what they leave. Bounded by iteration counts; afterwards the state must be
// whole and consistent and no NRPN form on the wire may have been cut by another message.

#include <gtest/gtest.h>

#include <thread>

#include "core/controller/MidiCntrState.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/common/StartLine.h"
#include "tests/support/plugin/HostedSynthRig.h"
#include "tests/support/synth/NrpnWire.h"
#include "tests/support/synth/SynthRig.h"
#include "tools/vsthost/VstHost.h"

namespace
{
using Bytes = std::vector<unsigned char>;

constexpr int bankChunkSize = 32793;
constexpr int programChunkSize = 285;
constexpr int blockSize = 256;

Bytes text (const char* characters)
{
    return Bytes (characters, characters + std::strlen (characters));
}

bool startsWith (const Bytes& bytes, const Bytes& prefix)
{
    return bytes.size() >= prefix.size() && std::equal (prefix.begin(), prefix.end(), bytes.begin());
}

Bytes bankChunkOf (int seed)
{
    auto chunk = text ("ZurodIvuvinBankVersion100");

    for (int p = 0; p < 128; ++p)
    {
        const auto record = SimulatedMophoX4::makeRecord (seed % 4, p);
        chunk.insert (chunk.end(), record.begin(), record.end());
    }

    return chunk;
}

Bytes programChunkOf (const std::vector<juce::uint8>& record)
{
    auto chunk = text ("ZurodIvuvinSettingsVersion100");
    chunk.insert (chunk.end(), record.begin(), record.end());
    return chunk;
}

/** Host MIDI of one block: notes, a volume change, and the NRPN and bank controllers that the
    plug-in must hold back from the synthesizer. */
std::vector<HostMidiEvent> hostMidiFor (int block)
{
    const auto note = (unsigned char) (48 + block % 24);
    return { { 0, { 0x90, note, 100 } },
             { 17, { 0xB0, 7, (unsigned char) (block % 128) } },
             { 33, { 0xB0, 99, 1 } },
             { 34, { 0xB0, 6, 2 } },
             { 64, { 0xB0, 32, 1 } },
             { 128, { 0x80, note, 0 } } };
}

void runAudio (VstHost& host, StartLine& start, int blocks)
{
    auto channels = host.makeChannels (blockSize, 0.25f);
    HostTransport transport;
    transport.playing = true;
    transport.tempo = 140.0;
    start.arriveAndWait();

    for (int b = 0; b < blocks; ++b)
    {
        transport.samplePosition = (double) b * blockSize;
        transport.ppqPosition = transport.samplePosition / 44100.0 * transport.tempo / 60.0;
        host.setTransport (transport);
        host.processBlock (hostMidiFor (b), channels);
    }
}

void runHostCalls (VstHost& host, StartLine& start, int rounds)
{
    start.arriveAndWait();

    for (int r = 0; r < rounds; ++r)
    {
        host.setParameter ((r * 37) % 185, (float) ((r * 13) % 101) / 100.0f);
        host.setParameter (20, (float) (r % 165) / 164.0f);

        switch (r % 6)
        {
            case 0: host.setProgram ((r * 7) % 128); break;
            case 1: host.setChunk (0, host.getChunk (0)); break;
            case 2: host.setChunk (1, host.getChunk (1)); break;
            case 3: host.renameProgram ("Stress " + std::to_string (r)); break;
            case 4: host.setChunk (0, bankChunkOf (r)); break;
            default: host.setChunk (1, programChunkOf (SimulatedMophoX4::makeRecord (2, r % 128))); break;
        }
    }
}

void runSynthesizer (SimulatedMophoX4& synth, StartLine& start, int rounds)
{
    start.arriveAndWait();

    for (int r = 0; r < rounds; ++r)
    {
        synth.turnKnob (21 + r % 10, (r * 11) % 128);

        if (r % 5 == 0)
            synth.sendProgramDump (r % 4, (r * 3) % 128);

        if (r % 7 == 0)
            synth.sendEditBufferDump();

        if (r % 11 == 0)
            synth.sendShort ({ 0x90, (juce::uint8) (60 + r % 12), 90 });
    }
}
}

TEST (PluginStressTest, AudioHostCallsAndTheSynthesizerAtOnceLeaveWholeStateAndWholeNrpnForms)
{
    HostedSynthRig rig;
    ASSERT_TRUE (rig.ready);

    // MIDI clock on, so the audio thread sends to the synthesizer as well.
    auto entries = SynthRig::defaultSettings();
    entries.set (1, "1");
    entries.set (2, "1");
    entries.set (44, "1");
    ASSERT_TRUE (ControllerSettings::writeFile (entries));

    VstHost host;
    ASSERT_TRUE (host.load (QUORIX_PLUGIN_PATH)) << host.lastError();
    host.open();
    host.startProcessing (44100.0, blockSize);

    StartLine start (3);
    std::thread audio ([&] { runAudio (host, start, 10000); });
    std::thread synthesizer ([&] { runSynthesizer (rig.synth, start, 4000); });
    runHostCalls (host, start, 4000);
    audio.join();
    synthesizer.join();

    // The plug-in's message thread has drained everything once a last knob turn has come back
    // from the host into the edit buffer.
    for (const int value : { 3, 77 })
    {
        rig.synth.turnKnob (21, value);
        ASSERT_TRUE (waitUntil ([&] { return std::abs (host.getParameter (21) - (float) value / 127.0f) < 1.0e-6f; }));
    }

    // Parameter forms wait for the cable, which the audio thread's clock and pass-through
    // have kept busy: they follow within a second or so.
    EXPECT_TRUE (waitUntil ([&] { return NrpnWire::countControllers (rig.synth.received(), 99) > 0; }));
    EXPECT_TRUE (rig.synth.waitUntilQuiet()) << "the output never finished";
    const auto wire = rig.synth.received();
    EXPECT_EQ (-1, NrpnWire::firstCutForm (wire)) << "an NRPN form was cut on the wire";
    EXPECT_EQ (0, NrpnWire::countControllers (wire, 32)) << "the host's bank select reached the synthesizer";

    // Chunks have their layouts, and a bank chunk restores exactly.
    const auto bank = host.getChunk (0);
    ASSERT_EQ (bankChunkSize, (int) bank.size());
    EXPECT_TRUE (startsWith (bank, text ("ZurodIvuvinBank")));

    const auto program = host.getChunk (1);
    ASSERT_EQ (programChunkSize, (int) program.size());
    EXPECT_TRUE (startsWith (program, text ("ZurodIvuvinSettings")));

    const auto current = (size_t) host.getProgram();
    const auto afterProgramChunk = host.getChunk (0);
    ASSERT_EQ (bankChunkSize, (int) afterProgramChunk.size());
    EXPECT_TRUE (std::equal (program.begin() + 29, program.end(), afterProgramChunk.begin() + 25 + 256 * (ptrdiff_t) current))
        << "the program chunk is not the current program";

    const auto other = bankChunkOf (3);
    host.setChunk (0, other);
    EXPECT_EQ (other, host.getChunk (0));
    host.setChunk (0, afterProgramChunk);
    EXPECT_EQ (afterProgramChunk, host.getChunk (0));

    host.setChunk (1, program);
    EXPECT_EQ (program, host.getChunk (1));

    host.stopProcessing();
    host.close();
}
