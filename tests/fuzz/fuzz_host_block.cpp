// The processor's block processing with whatever a host may hand it: any sample rate and block
// size, any transport (tempo, position, loop, not-a-number and infinity included) and any MIDI
// bytes at any sample position, block after block.
//
// Input: a steering byte (sample rate, clock, pass-through and latency switches), a block-size
// byte, then blocks: a transport (see FuzzPlayHead), an event count, and per event a position
// byte, a length byte and the bytes.

#include "FuzzInput.h"
#include "FuzzPlayHead.h"
#include "FuzzSupport.h"
#include "core/controller/MidiCntrState.h"
#include "core/plugin/QuorixAudioProcessor.h"

namespace
{
double sampleRateFor (int choice)
{
    // The low three bits of the steering byte are the index, so every byte is in range: 0x0A & 7 =
    // 2 gives 96,000.
    const double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0, 44100.7, 8000.0, 1.0, 0.0 };
    return rates[choice & 7];
}

// Writes a ramp that differs by channel and by sample, so that a shifted, swapped or silenced
// buffer shows: channel 1, sample 10 gets 2 * 0.001 * 10 = 0.02.
void fillAudio (juce::AudioBuffer<float>& audio)
{
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (ch, i, (float) (ch + 1) * 0.001f * (float) i);
}

void checkBlock (const juce::AudioBuffer<float>& audio, const juce::MidiBuffer& toHost, int numSamples)
{
    // Repeats the float expression of fillAudio exactly, so the comparison needs no tolerance. The
    // two must be changed together.
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < numSamples; ++i)
            fuzzCheck (audio.getSample (ch, i) == (float) (ch + 1) * 0.001f * (float) i, "audio passes through untouched");

    for (const auto event : toHost)
    {
        fuzzCheck (event.samplePosition >= 0 && event.samplePosition < juce::jmax (1, numSamples), "host MIDI lies inside the block");
        fuzzCheck (event.numBytes > 0, "no empty message goes to the host");
    }

    for (const auto& message : sentToSynth())
    {
        fuzzCheck (! message.empty() && message[0] >= 0x80, "every message to the synthesizer starts with a status byte");

        // The mask drops the channel, so B0 to BF all count as control changes. In MIDI's
        // numbering 0 and 32 are bank select, 98 and 99 the NRPN number, and 6 and 38 data entry.
        if ((message[0] & 0xF0) == 0xB0 && message.size() >= 2)
            fuzzCheck (message[1] != 0 && message[1] != 32 && message[1] != 6 && message[1] != 38
                           && message[1] != 98 && message[1] != 99,
                       "the host's bank select and NRPN controllers stay here");

        fuzzCheck ((message[0] & 0xF0) != 0xC0, "the host's program changes stay here");
    }
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    sharedProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    static FuzzPlayHead playHead;
    auto& processor = sharedProcessor();
    auto& state = processor.state;
    FuzzInput input (data, size);

    const int steering = input.takeByte();
    const double rate = sampleRateFor (steering);
    // Runs from 1 to 1 + 255 * 4 = 1021. It is never zero, which the remainder in the loop below
    // depends on.
    const int blockSize = 1 + input.takeByte() * 4;
    state.ports.clockSend = (steering & 8) != 0;
    state.hostRouting.thruHostMonitor = (steering & 16) != 0;
    state.hostRouting.thruHostToOut = (steering & 32) == 0;
    state.ports.setLatency ((steering & 64) != 0 ? 100 : 0, { 5, 10, 0, 0, 0, 0, 3 });

    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
    // Drops what earlier inputs and the preparation sent, so the first block is judged on its own
    // messages.
    sentToSynth();

    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;

    while (! input.isExhausted())
    {
        // Takes at least one byte each round, which is what brings the loop to its end.
        playHead.readFrom (input);
        // A block may be shorter than the size prepared for, never longer: byte 203 with a block
        // size of 5 gives 1 + 203 % 5 = 4.
        const int numSamples = 1 + input.takeByte() % blockSize;
        audio.setSize (2, numSamples, false, false, true);
        fillAudio (audio);
        midi.clear();

        for (int events = input.takeByte() % 16; events > 0; --events)
        {
            // Runs from (0 - 16) * 3 = -48 to (255 - 16) * 3 = 717, so events can fall before,
            // inside or after the block.
            const int position = (input.takeByte() - 16) * 3;
            // Asks for 1 to 12 bytes but gets none once the input is used up, hence the test
            // below.
            const auto bytes = input.takeBytes ((std::size_t) input.takeByte() % 12 + 1);

            if (! bytes.isEmpty())
                midi.addEvent (bytes.getRawDataPointer(), bytes.size(), position);
        }

        {
            // The inner braces release the lock before the checks run.
            const juce::ScopedLock sl (processor.getCallbackLock());
            processor.processBlock (audio, midi);
        }

        checkBlock (audio, midi, numSamples);
        checkControllerShape (state);
        state.takeEvents();
    }

    processor.releaseResources();
    // The processor outlives this call, so it is not left attached to the transport between
    // inputs.
    processor.setPlayHead (nullptr);
    return 0;
}
