#pragma once

#include <memory>

#include "SimulatedMophoX4.h"
#include "core/controller/MidiCntrState.h"
#include "tests/support/core/ports/VirtualMidiDevices.h"

/** A controller wired to a simulated synthesizer and a keyboard controller through virtual
    devices, in a temporary home. Device numbers (1-based, as the settings hold them): input 1
    is the synthesizer, input 2 the keyboard controller, output 1 the synthesizer. */
class SynthRig
{
public:
    static constexpr int synthInput = 0;      // device indexes on the virtual devices
    static constexpr int keyboardInput = 1;
    static constexpr int synthOutput = 0;

    /** `settingsChanges` are (entry, text) pairs written over the defaults before start-up. */
    explicit SynthRig (std::initializer_list<std::pair<int, const char*>> settingsChanges = {},
                       bool makeController = true);
    ~SynthRig();

    /** The 50 entries a first start writes. */
    static juce::StringArray defaultSettings();

    /** The controller of the rig, or of a processor made by the test. */
    MidiCntrState& controller() { return state != nullptr ? *state : *external; }
    MidiCntrState* external = nullptr;

    /** Hands what the inputs collected to the controller, as its change callback does, until
        what it sends in answer (a bulk receive's next request) brings nothing more back. */
    void drain();
    /** Events posted since the last call. */
    juce::Array<juce::uint32> takeEvents();

    /** Waits (up to a generous time) until the output has written everything it was given,
        parameter changes included; false when it has not. */
    bool settle();

    /** Plays a keyboard-controller message into its input. */
    void keyboard (std::vector<juce::uint8> bytes);

    std::shared_ptr<VirtualMidiDevices> devices;
    SimulatedMophoX4 synth;
    std::unique_ptr<MidiCntrState> state;
};
