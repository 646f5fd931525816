/*
 * Applies the choices made on the MIDI setup page to the running state, and fills the page from
 * that state. The apply method sends a command either to a port handler, which opens the port,
 * records it in the settings and mirrors it on the page, or to the switch table; both ways end in
 * a connection probe and a save. The clock mode goes straight to the synthesizer instead. The show
 * methods work in the other direction, from the settings, ports and link to the page.
 */
#include "MidiSetupCommands.h"

#include "AppBar.h"
#include "MIDI_IN_Control.h"
#include "MIDI_KBC_Control.h"
#include "MIDI_OUT_Control.h"
#include "MIDI_Setup.h"
#include "MidiCntrState.h"
#include "MidiDeviceSeam.h"
#include "SettingsEntry.h"
#include "SysExFrame.h"

// Each row ties a page command to the state flag it sets and the settings entry that keeps it. A
// further switch needs a row here, a larger array size and its own box in showSwitches.
const MidiSetupCommands::SwitchRow MidiSetupCommands::switchRows[5] = {
    { MIDI_Setup::thruHostToOutCommand,   &MidiCntrState::thruHostToOut,   SettingsEntry::thruHostToOut },
    { MIDI_Setup::clockSendCommand,       &MidiCntrState::clockSend,       SettingsEntry::clockSend },
    { MIDI_Setup::thruHostMonitorCommand, &MidiCntrState::thruHostMonitor, SettingsEntry::thruHostMonitor },
    { MIDI_Setup::thruKbcToHostCommand,   &MidiCntrState::thruKbcToHost,   SettingsEntry::thruKbcToHost },
    { MIDI_Setup::thruInToHostCommand,    &MidiCntrState::thruInToHost,    SettingsEntry::thruInToHost }
};

// Returns whether the command was recognised. The port commands use midiIn, kbcIn and midiOut
// without a null test, so those objects must exist before one arrives.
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
            return applySwitch (state, command, value);
    }

    // Only the port commands get here; the switches do their own probe and save in applySwitch.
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

        // Exactly 1 means on: 0, 2 or -1 all switch the flag off.
        const bool on = value == 1;
        (state.*(row.flag)) = on;
        state.settings.set (row.entry, on ? "1" : "0");
        probeAndSave (state);
        return true;
    }

    return false;
}

void MidiSetupCommands::probeAndSave (MidiCntrState& state)
{
    // The probe comes after the new port or switch is in place, so that it meets the new setup and
    // not the old one.
    state.probeConnection();
    state.readWriteSettings (1);
}

//==============================================================================
void MidiSetupCommands::closeControllerInput (MidiCntrState& state, MIDI_Setup& page)
{
    // Device 0 stands for no device, which is why the conflict tests below look only at devices
    // above 0.
    state.kbcIn->openPort (0);
    state.settings.set (SettingsEntry::controllerInput, "0");
    page.controllerChoice = 0;
    page.controllerOpen = state.kbcIn->isOpen;
}

// The conflict is judged by the stored setting. With the controller on device 3, choosing 3 here
// first sets the controller to 0 and then opens 3 for the synthesizer, so the device is let go
// before it is opened again.
void MidiSetupCommands::chooseSynthInput (MidiCntrState& state, MIDI_Setup& page, int device)
{
    // One device cannot feed both inputs: the synthesizer's own input takes it over.
    if (device > 0 && device == state.settingAsInt (SettingsEntry::controllerInput))
        closeControllerInput (state, page);

    state.midiIn->openPort (device);
    state.settings.set (SettingsEntry::synthInput, juce::String (device));
    page.inChoice = device;
    // Read back after opening: a port that failed to open stays the shown choice but is marked as
    // not open.
    page.inOpen = state.midiIn->isOpen;
}

void MidiSetupCommands::chooseControllerInput (MidiCntrState& state, MIDI_Setup& page, int device)
{
    // The synthesizer's input wins here as well: choosing device 3 while it is set to 3 gives 0,
    // which closes the controller input. The page and the settings then receive that 0, not the
    // refused device.
    const int v = (device > 0 && device == state.settingAsInt (SettingsEntry::synthInput)) ? 0 : device;

    state.kbcIn->openPort (v);
    state.settings.set (SettingsEntry::controllerInput, juce::String (v));
    page.controllerChoice = v;
    page.controllerOpen = state.kbcIn->isOpen;
}

void MidiSetupCommands::chooseSynthOutput (MidiCntrState& state, MIDI_Setup& page, int device)
{
    state.settings.set (SettingsEntry::synthOutput, juce::String (device));
    state.midiOut->openPort (device);
    page.outChoice = device;
    page.outOpen = state.midiOut->isOpen;
}

//==============================================================================
void MidiSetupCommands::showPorts (MIDI_Setup& page, const MidiCntrState& state)
{
    // The device names are fetched at each call, while the choices come from the settings, so a
    // stored device that could not be opened still appears as chosen.
    const auto devices = MidiDeviceSeam::current();
    page.setPortNames (devices->inputNames(), devices->outputNames());

    page.inChoice = state.settingAsInt (SettingsEntry::synthInput);
    page.controllerChoice = state.settingAsInt (SettingsEntry::controllerInput);
    page.outChoice = state.settingAsInt (SettingsEntry::synthOutput);

    // A port object that does not exist yet counts as closed.
    page.inOpen = state.midiIn != nullptr && state.midiIn->isOpen;
    page.outOpen = state.midiOut != nullptr && state.midiOut->isOpen;
    page.controllerOpen = state.kbcIn != nullptr && state.kbcIn->isOpen;
    page.repaint();
}

void MidiSetupCommands::showSwitches (MIDI_Setup& page, const MidiCntrState& state)
{
    // Setting the tick directly sends no change message, unlike a click, so showing the state
    // cannot come back as a command.
    const std::pair<Check_But*, bool> boxes[] = {
        { &page.clockCheck,           state.clockSend },
        { &page.thruHostToOutCheck,   state.thruHostToOut },
        { &page.thruHostMonitorCheck, state.thruHostMonitor },
        { &page.thruInToHostCheck,    state.thruInToHost },
        { &page.thruKbcToHostCheck,   state.thruKbcToHost }
    };

    for (const auto& [box, ticked] : boxes)
    {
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
    page.latencyPanel->setLatency (state.latencyMode, state.rateIndex, state.latencies);
}

void MidiSetupCommands::applyLatency (MidiCntrState& state, const MIDI_Sync& panel)
{
    state.setLatency (panel.bufferRange, panel.delays);
}

void MidiSetupCommands::showOnline (MIDI_Setup& page, const MidiCntrState& state)
{
    // The port lists and choices are refreshed only in scan mode; otherwise they stay as they are.
    if (state.scanMode)
        showPorts (page, state);

    page.statusLabel.setText (AppBar::onlineText());
    // A globals block too short to reach the clock mode entry shows mode 0.
    page.showClockMode (state.link.globals.size() > SysExFrame::clockModeGlobal ? (int) state.link.globals[SysExFrame::clockModeGlobal] : 0);
}

void MidiSetupCommands::showOffline (MIDI_Setup& page)
{
    // Just the status text changes; the ports and clock mode stay as last shown.
    page.statusLabel.setText (AppBar::offlineText());
}
