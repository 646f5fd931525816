/*
 * Sets up and takes down the test surroundings of a controller, and carries messages between it
 * and the simulated synthesizer. With makeController false, external must be set before a method
 * that uses the controller is called.
 */
#include "SynthRig.h"

#include "core/ports/MIDI_OUT_Control.h"
#include "tests/support/common/TestHome.h"


SynthRig::SynthRig (std::initializer_list<std::pair<int, const char*>> settingsChanges, bool makeController)
{
    // The order matters: the home must be in place before the settings are written, and devices
    // and settings before the controller starts. Devices are added in the order of the index
    // constants; entries 1 to 3 hold the same indexes plus one.
    useTemporaryHome();
    devices = VirtualMidiDevices::install();
    devices->addInput ("Mopho x4 Out");
    devices->addInput ("Keyboard");
    devices->addOutput ("Mopho x4 In");
    synth.connect (*devices, synthOutput, synthInput);

    auto entries = defaultSettings();
    entries.set (1, "1");
    entries.set (2, "1");
    entries.set (3, "2");

    for (const auto& change : settingsChanges)
        entries.set (change.first, change.second);

    ControllerSettings::writeFile (entries);
    if (makeController)
        state = std::make_unique<MidiCntrState>();
}

SynthRig::~SynthRig()
{
    // The controller must go while its devices are still installed.
    state.reset();
    VirtualMidiDevices::uninstall();
}

juce::StringArray SynthRig::defaultSettings()
{
    juce::StringArray entries { "1.4.4", "-1", "-1", "-1", "100", "0", "", "", "1" };

    // The nine entries above are followed by 41 zeros.
    while (entries.size() < 50)
        entries.add ("0");

    return entries;
}

void SynthRig::drain()
{
    // The output's thread writes what the controller sends, and the synthesizer answers at
    // once: what it answers is in once the output has written everything, and the answers may
    // bring more requests.
    for (;;)
    {
        devices->waitForOutputs();
        // Counted before the inputs are handled, so a higher count afterwards means the controller
        // has sent more and another round is needed.
        const auto written = devices->sentTo (synthOutput).size();
        controller().handleSynthInput();
        controller().handleKbcInput();

        if (devices->sentTo (synthOutput).size() == written)
            return;
    }
}

juce::Array<juce::uint32> SynthRig::takeEvents()
{
    return controller().takeEvents();
}

void SynthRig::keyboard (std::vector<juce::uint8> bytes)
{
    devices->deliver (keyboardInput, bytes);
}

bool SynthRig::settle()
{
    return controller().ports.midiOut->waitUntilWritten (20000);
}
