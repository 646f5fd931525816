#pragma once

#include <juce_core/juce_core.h>

class MidiCntrState;

/** What a message from the synthesizer may change in the controller, copied so that a fuzzer
    can tell exactly what an input changed. */
class ControllerSnapshot
{
public:
    explicit ControllerSnapshot (const MidiCntrState& state);

    bool banksEqual (const ControllerSnapshot& other) const;
    /** Equal except for one program of one numbered bank. */
    bool banksEqualExcept (const ControllerSnapshot& other, int bank, int program) const;
    bool operator== (const ControllerSnapshot& other) const;

    juce::Array<juce::Array<juce::uint8>> banks;
    juce::Array<juce::uint8> workingBank;
    juce::Array<juce::uint8> editBuffer;
    juce::Array<juce::uint8> globals;
    juce::StringArray settings;
    int midiBank = 0;
    int midiProgram = 0;
    bool online = false;
};
