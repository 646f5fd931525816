/*
 * process and sendSongPosition add nothing to their buffers and change no state.
 */
#include "MidiClockGen.h"

MidiClockGen::MidiClockGen() = default;

void MidiClockGen::process (const juce::AudioPlayHead::CurrentPositionInfo&, juce::MidiBuffer*, int, double) {}

void MidiClockGen::sendSongPosition (double, juce::MidiBuffer&) {}
