/*
 * Opening and incoming messages have no effect; takeQueue returns an empty array.
 */
#include "MIDI_KBC_Control.h"

void MIDI_KBC_Control::openPort (int) {}
void MIDI_KBC_Control::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) {}
juce::Array<juce::uint32> MIDI_KBC_Control::takeQueue() { return {}; }
