/*
 * Sets up the home and settings first, then the devices and the synthesizer on them, and last
 * hands the device table to the plug-in.
 */
#include "HostedSynthRig.h"

#include "core/controller/MidiCntrState.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/synth/SynthRig.h"

HostedSynthRig::HostedSynthRig()
    : devices (std::make_shared<VirtualMidiDevices>())
{
    useTemporaryHome();
    auto entries = SynthRig::defaultSettings();
    entries.set (1, "1");
    entries.set (2, "1");

    // Stopping here leaves ready false and no table.
    if (! ControllerSettings::writeFile (entries))
        return;

    devices->addInput ("synth out");
    devices->addOutput ("synth in");
    synth.connect (*devices, 0, 0);
    table = std::make_unique<VirtualMidiDeviceTable> (devices);
    ready = table->installInto (QUORIX_PLUGIN_PATH);
}
