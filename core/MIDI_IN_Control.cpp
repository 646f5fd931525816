/*
 * Input is neither stored nor announced here: the handlers do nothing and both take methods return
 * empty arrays.
 */
#include "MIDI_IN_Control.h"

void MIDI_IN_Control::openPort (int) {}
void MIDI_IN_Control::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) {}
void MIDI_IN_Control::handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int, double) {}
juce::Array<juce::uint8> MIDI_IN_Control::takeSysEx() { return {}; }
juce::Array<juce::uint32> MIDI_IN_Control::takeQueue() { return {}; }
