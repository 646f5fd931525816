/*
 * Creates the output, synthesizer input and keyboard input, opens each on the device number in its
 * settings entry, then loads the routing switches and subscribes to both inputs.
 */
#include "MidiCntrState.h"

#include "MIDI_IN_Control.h"
#include "MIDI_KBC_Control.h"
#include "MIDI_OUT_Control.h"

void MidiCntrState::openPorts()
{
    midiOut = std::make_unique<MIDI_OUT_Control> (&channel);
    midiIn = std::make_unique<MIDI_IN_Control>();

    const int synthInput = settingAsInt (1);
    const int synthOutput = settingAsInt (2);

    midiIn->openPort (synthInput);

    // The keyboard port is given the raw output pointer, so the output has to be made before it.
    kbcIn = std::make_unique<MIDI_KBC_Control> (midiOut.get());
    const int keyboardInput = settingAsInt (3);

    // One device cannot be both: the synthesizer's own input wins.
    if (keyboardInput > 0 && keyboardInput == synthInput)
        settings.set (3, "0");
    else
        kbcIn->openPort (keyboardInput);

    midiOut->openPort (synthOutput);

    clockSend = settingAsInt (44) == 1;
    thruInToHost = settingAsInt (47) == 1;
    thruKbcToHost = settingAsInt (46) == 1;
    thruHostMonitor = false;
    thruHostToOut = true;

    midiIn->addChangeListener (this);
    kbcIn->addChangeListener (this);

    initLatency();
}
