/*
 * Applies the setup page's choices to the controller and copies the controller's state back onto
 * the page. A port choice opens the device, stores it and updates the page, while a switch goes
 * through a table that ties its code to a flag and a settings entry. Both end in probeAndSave,
 * whereas a clock mode is just sent. The show methods run the other way, from controller to page.
 * The class keeps no changing state of its own, so what it works on is passed in with each call.
 */
#include "MidiSetupCommands.h"

#include "MIDI_IN_Control.h"
#include "MIDI_KBC_Control.h"
#include "MIDI_OUT_Control.h"
#include "MIDI_Setup.h"
#include "MidiCntrState.h"
#include "MidiDeviceSeam.h"
#include "SettingsEntry.h"
#include "SysExFrame.h"

// Each accessor returns a reference into the controller it is given, so one constant table serves
// any controller. A new switch needs a row here and a box in showSwitches.
const MidiSetupCommands::SwitchRow MidiSetupCommands::switchRows[5] = {
    { MIDI_Setup::thruHostToOutCommand,   [] (MidiCntrState& s) -> Flag& { return s.hostRouting.thruHostToOut; },   SettingsEntry::thruHostToOut },
    { MIDI_Setup::clockSendCommand,       [] (MidiCntrState& s) -> Flag& { return s.ports.clockSend; },             SettingsEntry::clockSend },
    { MIDI_Setup::thruHostMonitorCommand, [] (MidiCntrState& s) -> Flag& { return s.hostRouting.thruHostMonitor; }, SettingsEntry::thruHostMonitor },
    { MIDI_Setup::thruKbcToHostCommand,   [] (MidiCntrState& s) -> Flag& { return s.hostRouting.thruKbcToHost; },   SettingsEntry::thruKbcToHost },
    { MIDI_Setup::thruInToHostCommand,    [] (MidiCntrState& s) -> Flag& { return s.hostRouting.thruInToHost; },    SettingsEntry::thruInToHost }
};

bool MidiSetupCommands::apply (MidiCntrState& state, MIDI_Setup& page, int command, int value)
{
    switch (command)
    {
        case MIDI_Setup::inPortCommand:         chooseSynthInput (state, page, value); break;
        case MIDI_Setup::controllerPortCommand: chooseControllerInput (state, page, value); break;
        case MIDI_Setup::outPortCommand:        chooseSynthOutput (state, page, value); break;

        case MIDI_Setup::clockModeCommand:
            // The synthesizer keeps its clock mode itself: nothing is stored or probed.
            state.sendClockSelect (value);
            return true;

        default:
            // applySwitch probes and saves for itself, so returning here avoids a second probe and
            // leaves unknown codes without effect.
            return applySwitch (state, command, value);
    }

    page.repaint();
    probeAndSave (state);
    return true;
}

bool MidiSetupCommands::applySwitch (MidiCntrState& state, int command, int value)
{
    for (const auto& row : switchRows)
    {
        if (row.command != command)
            continue;

        // Only 1 means on; any other value switches off. The live flag and the stored text come
        // from the same bool, so they agree.
        const bool on = value == 1;
        row.flag (state) = on;
        state.controllerSettings.settings.set (row.entry, on ? "1" : "0");
        probeAndSave (state);
        return true;
    }

    return false;
}

void MidiSetupCommands::probeAndSave (MidiCntrState& state)
{
    // The probe uses the ports as they are now, so a new port must be opened before this call.
    state.probeConnection();
    state.controllerSettings.readWriteSettings (1);
}

//==============================================================================
void MidiSetupCommands::closeControllerInput (MidiCntrState& state, MIDI_Setup& page)
{
    // The settings entry is cleared together with the port, so that a later clash test reads 0 and
    // finds the device free.
    state.ports.kbcIn->openPort (0);
    state.controllerSettings.settings.set (SettingsEntry::controllerInput, "0");
    page.controllerChoice = 0;
    page.controllerOpen = state.ports.kbcIn->isOpen;
}

void MidiSetupCommands::chooseSynthInput (MidiCntrState& state, MIDI_Setup& page, int device)
{
    // One device cannot feed both inputs: the synthesizer's own input takes it over.
    if (device > 0 && device == state.controllerSettings.asInt (SettingsEntry::controllerInput))
        closeControllerInput (state, page);

    // If the controller input held device 2 and 2 is chosen here, that input has been closed by
    // now, so the two never ask for the device together.
    state.ports.midiIn->openPort (device);
    state.controllerSettings.settings.set (SettingsEntry::synthInput, juce::String (device));
    page.inChoice = device;
    // The choice is stored even when the device did not open; the lamp is read back from the port
    // and shows the difference.
    page.inOpen = state.ports.midiIn->isOpen;
}

void MidiSetupCommands::chooseControllerInput (MidiCntrState& state, MIDI_Setup& page, int device)
{
    // In this direction the new choice gives way: with the synthesizer on input 2, choosing 2 here
    // yields 0. Device 0 is exempt from the test, since both inputs may be without a device.
    const int v = (device > 0 && device == state.controllerSettings.asInt (SettingsEntry::synthInput)) ? 0 : device;

    state.ports.kbcIn->openPort (v);
    state.controllerSettings.settings.set (SettingsEntry::controllerInput, juce::String (v));
    page.controllerChoice = v;
    page.controllerOpen = state.ports.kbcIn->isOpen;
}

void MidiSetupCommands::chooseSynthOutput (MidiCntrState& state, MIDI_Setup& page, int device)
{
    // There is no clash test, because outputs are numbered in a list of their own: output 2 and
    // input 2 are separate choices.
    state.controllerSettings.settings.set (SettingsEntry::synthOutput, juce::String (device));
    state.ports.midiOut->openPort (device);
    page.outChoice = device;
    page.outOpen = state.ports.midiOut->isOpen;
}

//==============================================================================
void MidiSetupCommands::showPorts (MIDI_Setup& page, const MidiCntrState& state)
{
    const auto devices = MidiDeviceSeam::current();
    page.setPortNames (devices->inputNames(), devices->outputNames());

    page.inChoice = state.controllerSettings.asInt (SettingsEntry::synthInput);
    page.controllerChoice = state.controllerSettings.asInt (SettingsEntry::controllerInput);
    page.outChoice = state.controllerSettings.asInt (SettingsEntry::synthOutput);

    // A port object that does not exist counts as closed here. The choose methods have no such
    // test and need their ports to exist.
    page.inOpen = state.ports.midiIn != nullptr && state.ports.midiIn->isOpen;
    page.outOpen = state.ports.midiOut != nullptr && state.ports.midiOut->isOpen;
    page.controllerOpen = state.ports.kbcIn != nullptr && state.ports.kbcIn->isOpen;
    page.repaint();
}

void MidiSetupCommands::showSwitches (MIDI_Setup& page, const MidiCntrState& state)
{
    const std::pair<Check_But*, bool> boxes[] = {
        { &page.clockCheck,           state.ports.clockSend },
        { &page.thruHostToOutCheck,   state.hostRouting.thruHostToOut },
        { &page.thruHostMonitorCheck, state.hostRouting.thruHostMonitor },
        { &page.thruInToHostCheck,    state.hostRouting.thruInToHost },
        { &page.thruKbcToHostCheck,   state.hostRouting.thruKbcToHost }
    };

    for (const auto& [box, ticked] : boxes)
    {
        // The field is assigned directly, so filling the boxes does not run the switch commands.
        box->ticked = ticked;
        box->repaint();
    }
}

void MidiSetupCommands::showLatency (MIDI_Setup& page, const MidiCntrState& state)
{
    if (page.latencyPanel == nullptr)
        return;

    // Only the message thread replaces the delays, so reading them here needs no lock; taking
    // it would keep the audio thread spinning while the copy allocates.
    page.latencyPanel->setLatency (state.ports.latencyMode, state.ports.rateIndex, state.ports.latencies);
}

void MidiSetupCommands::applyLatency (MidiCntrState& state, const MIDI_Sync& panel)
{
    // The panel edits only the delays; bufferRange goes back as setLatency gave it to the panel.
    state.ports.setLatency (panel.bufferRange, panel.delays);
}

void MidiSetupCommands::showOnline (MIDI_Setup& page, const MidiCntrState& state)
{
    // A scan opens ports without going through apply, so the page's choices and lamps have to be
    // refreshed here.
    if (state.editorPrefs.scanMode)
        showPorts (page, state);

    page.statusLabel.setText (MIDI_Setup::onlineText());
    // A dump too short to hold the clock-mode byte shows mode 0.
    page.showClockMode (state.link.globals.size() > SysExFrame::clockModeGlobal ? (int) state.link.globals[SysExFrame::clockModeGlobal] : 0);
}

void MidiSetupCommands::showOffline (MIDI_Setup& page)
{
    // Only the status text changes; the choices, lamps and clock mode keep what they last showed.
    page.statusLabel.setText (MIDI_Setup::offlineText());
}
