#pragma once

#include <memory>

#include "tests/support/core/ports/VirtualMidiDeviceTable.h"
#include "tests/support/core/ports/VirtualMidiDevices.h"
#include "tests/support/synth/SimulatedMophoX4.h"

/** The simulated synthesizer on virtual devices, handed to the built plug-in before a VST host
    loads it, with settings that open both of the synthesizer's ports. Make it before the host and
    keep it alive until the host has closed the plug-in. */
struct HostedSynthRig
{
    HostedSynthRig();

    /** Whether the settings were written and the devices handed to the plug-in. */
    bool ready = false;

    std::shared_ptr<VirtualMidiDevices> devices;
    SimulatedMophoX4 synth;
    std::unique_ptr<VirtualMidiDeviceTable> table;
};
