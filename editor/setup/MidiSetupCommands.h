#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

class MidiCntrState;
class MIDI_Setup;
class MIDI_Sync;

/** What the MIDI setup page's commands do to the controller, and how the page is filled from
    it: the owner of the page (the main component) calls these on the message thread.

    Port and switch commands take effect at once, are written into the settings entries, and are
    followed by a connection probe and a save of the settings file, so the status line soon says
    whether the synthesizer answers on the new ports. */
class MidiSetupCommands
{
public:
    /** Carries out a port (300, 301, 302), switch (202, 206, 207, 209, 210) or clock-mode (303)
        command and updates what the page shows. Returns false, doing nothing, for OK (203), Scan
        (211) and unknown codes: those concern the owner's own pages. */
    static bool apply (MidiCntrState& state, MIDI_Setup& page, int command, int value);

    /** The probe, then the settings file written: after every change and at OK. */
    static void probeAndSave (MidiCntrState& state);

    /** Device lists, the three choices from settings entries 1, 3 and 2, and the three lamps. */
    static void showPorts (MIDI_Setup& page, const MidiCntrState& state);
    /** The five check boxes from the controller's flags. */
    static void showSwitches (MIDI_Setup& page, const MidiCntrState& state);
    /** The latency panel (made by MIDI_Setup::layout) from the controller's delays. */
    static void showLatency (MIDI_Setup& page, const MidiCntrState& state);
    /** Hands the latency panel's delays to the controller (entries 10 to 18; saved with the
        next save). */
    static void applyLatency (MidiCntrState& state, const MIDI_Sync& panel);

    /** The on-line event while the page is shown: during a port scan the ports are shown anew;
        the status line and the synthesizer's clock mode (global byte 3). */
    static void showOnline (MIDI_Setup& page, const MidiCntrState& state);
    static void showOffline (MIDI_Setup& page);

private:
    using Flag = std::atomic<bool>;

    struct SwitchRow
    {
        int command;
        Flag& (*flag) (MidiCntrState&);
        int entry;
    };

    static const SwitchRow switchRows[5];

    static bool applySwitch (MidiCntrState& state, int command, int value);
    static void chooseSynthInput (MidiCntrState& state, MIDI_Setup& page, int device);
    static void chooseControllerInput (MidiCntrState& state, MIDI_Setup& page, int device);
    static void chooseSynthOutput (MidiCntrState& state, MIDI_Setup& page, int device);
    static void closeControllerInput (MidiCntrState& state, MIDI_Setup& page);
};
