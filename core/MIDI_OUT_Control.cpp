#include "MIDI_OUT_Control.h"

void MIDI_OUT_Control::openPort (int) {}
void MIDI_OUT_Control::sendController (int, int, int) {}
void MIDI_OUT_Control::sendProgramChange (int, int) {}
void MIDI_OUT_Control::sendSysEx (const juce::Array<juce::uint8>&) {}
void MIDI_OUT_Control::forwardFromController (const juce::MidiMessage&) {}
void MIDI_OUT_Control::sendNow (const juce::MidiBuffer&) {}
void MIDI_OUT_Control::sendDelayed (const juce::MidiBuffer&, int, double) {}
void MIDI_OUT_Control::sendBlockAt (const juce::MidiBuffer&, double, double) {}
