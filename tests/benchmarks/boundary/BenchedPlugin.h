#pragma once

#include "BlockFigures.h"
#include "tools/vsthost/VstHost.h"

#include <string>
#include <vector>

/** How the host drives a plug-in in one benchmark case. */
struct BlockCase
{
    enum class Midi
    {
        none,
        sparse,   // a note on and off every eighth block
        dense     // 32 events in every block: notes, a controller and pitch bend
    };

    const char* name;
    bool rolling;      // transport playing: the plug-in sends MIDI clock
    Midi midi;
    bool automation;   // eight parameters set before every block
};

/** One plug-in loaded into the test host and run block by block from the calling thread, which
    plays the host's audio thread. */
class BenchedPlugin
{
public:
    BenchedPlugin (std::string label, std::vector<int> automatedParameters);
    ~BenchedPlugin();

    BenchedPlugin (const BenchedPlugin&) = delete;
    BenchedPlugin& operator= (const BenchedPlugin&) = delete;

    /** Loads, opens and starts processing; false (see host().lastError()) when it fails. */
    bool load (const std::string& path, double sampleRate, int blockSize);

    /** One block of the case; the transport moves on by one block each call. What is measured
        is the host's calls for the block (automation, events, audio) and nothing else. */
    BlockCost runBlock (const BlockCase& blockCase);

    VstHost& host() { return vst; }
    const std::string& label() const { return name; }

private:
    const std::vector<HostMidiEvent>& eventsFor (const BlockCase& blockCase) const;

    std::string name;
    std::vector<int> automated;
    VstHost vst;
    AudioChannels channels;
    std::vector<HostMidiEvent> none, sparse, dense;
    double rate = 48000.0;
    int samplesPerBlock = 64;
    long blockNumber = 0;
};
