#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Turns the host's transport into MIDI clock, stop, continue and song position messages. */
class MidiClockGen
{
public:
    MidiClockGen();

    void process (const juce::AudioPlayHead::CurrentPositionInfo& position, juce::MidiBuffer* out,
                  int numSamples, double sampleRate);
    void sendSongPosition (double ppq, juce::MidiBuffer& out);

    bool enabled = true;
    bool wasPlaying = false;
    double lastPpq = -999.0;
    double toleranceSeconds = 0.001;
    double startPpq = 0.0;
    bool restartAtLoop = true;
    juce::uint8 pending = 0;
};
