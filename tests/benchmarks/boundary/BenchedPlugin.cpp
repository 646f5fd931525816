/*
 * Drives one plug-in through numbered blocks and returns the cost of each. load() builds the event
 * lists once; runBlock() derives transport, events and parameter values from the block number, so
 * two plug-ins given the same sequence of cases get the same input. load() must have succeeded
 * before runBlock() is called.
 */
#include "BenchedPlugin.h"

#include "AudioThreadProbe.h"
#include "tests/support/common/AllocationCounter.h"

#include <chrono>

BenchedPlugin::BenchedPlugin (std::string label, std::vector<int> automatedParameters)
    : name (std::move (label)), automated (std::move (automatedParameters))
{
}

BenchedPlugin::~BenchedPlugin()
{
    vst.unload();
}

bool BenchedPlugin::load (const std::string& path, double sampleRate, int blockSize)
{
    rate = sampleRate;
    samplesPerBlock = blockSize;

    if (! vst.load (path))
        return false;

    vst.open();
    vst.startProcessing (rate, samplesPerBlock);
    channels = vst.makeChannels (samplesPerBlock, 0.25f);

    sparse.push_back ({ 0, { 0x90, 60, 100 } });
    sparse.push_back ({ blockSize / 2, { 0x80, 60, 0 } });

    // Eight groups of four events make 32. With 64 samples the groups start 8 apart and the last
    // event is at 56 + 6 = 62; much smaller blocks would push events out of order or past the end.
    for (int i = 0; i < 8; ++i)
    {
        const int at = i * blockSize / 8;
        dense.push_back ({ at, { 0x90, (unsigned char) (48 + i), 100 } });
        dense.push_back ({ at + 2, { 0x80, (unsigned char) (48 + i), 0 } });
        dense.push_back ({ at + 4, { 0xB0, 74, (unsigned char) (i * 16) } });
        dense.push_back ({ at + 6, { 0xE0, 0x00, (unsigned char) (0x40 + i) } });
    }

    return true;
}

const std::vector<HostMidiEvent>& BenchedPlugin::eventsFor (const BlockCase& blockCase) const
{
    switch (blockCase.midi)
    {
        case BlockCase::Midi::dense:  return dense;
        case BlockCase::Midi::sparse: return blockNumber % 8 == 0 ? sparse : none;
        case BlockCase::Midi::none:   break;
    }

    return none;
}

BlockCost BenchedPlugin::runBlock (const BlockCase& blockCase)
{
    HostTransport transport;
    transport.playing = blockCase.rolling;
    transport.tempo = 120.0;
    // The factor 2.0 is quarter notes per second at 120 BPM and must change with the tempo above.
    transport.ppqPosition = (double) blockNumber * samplesPerBlock * 2.0 / rate;
    transport.samplePosition = (double) blockNumber * samplesPerBlock;
    vst.setTransport (transport);

    const auto& events = eventsFor (blockCase);
    BlockCost cost;

    {
        // Both counters start before the clock and are read after it stops, so reading them is not
        // timed.
        const AudioThreadProbe::Watch watch;
        const AllocationCounter counter;
        const auto start = std::chrono::steady_clock::now();

        // Block 1, index 2 gives (7 + 26) % 101 = 33, so 0.33. The step of 7 gives each parameter
        // a new value in every block.
        if (blockCase.automation)
            for (size_t i = 0; i < automated.size(); ++i)
                vst.setParameter (automated[i], (float) ((blockNumber * 7 + (long) i * 13) % 101) / 100.0f);

        vst.processBlock (events, channels);

        cost.microseconds = std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count();
        cost.allocations = counter.count();
        cost.lockWaits = watch.waits().count;
        cost.lockWaitMicroseconds = watch.waits().microseconds;
    }

    ++blockNumber;
    return cost;
}
