/*
 * Declares the device source whose indexes count from 0 in the lists of names; an index outside
 * them gives null when opening and an empty string as identifier.
 */
#pragma once

#include "MidiDeviceSeam.h"

/** The system's MIDI devices, through juce::MidiInput and juce::MidiOutput. */
class JuceMidiDeviceSeam : public MidiDeviceSeam
{
public:
    juce::StringArray inputNames() override;
    juce::StringArray outputNames() override;
    std::unique_ptr<MidiInputDevice> openInput (int index, juce::MidiInputCallback* callback) override;
    std::unique_ptr<MidiOutputDevice> openOutput (int index) override;
    juce::String outputIdentifier (int index) override;

private:
    static juce::StringArray namesOf (const juce::Array<juce::MidiDeviceInfo>& devices);
};
