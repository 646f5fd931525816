#pragma once

#include <juce_core/juce_core.h>

#include <functional>

#include "core/files/BankSet.h"
#include "core/files/ControllerSettings.h"
#include "core/host/HostMidiRouter.h"
#include "core/host/HostRelays.h"
#include "core/model/EditorPreferences.h"
#include "core/model/ParameterTables.h"
#include "core/ports/SynthPorts.h"
#include "core/protocol/NrpnForm.h"

/** The conversation with the synthesizer: parameter values out as NRPN forms and in from its
    knobs, program selection both ways, the SysEx requests and the dumps that answer them (one
    program, the edit buffer, a bulk receive of whole banks, the global parameters that mark the
    synthesizer on line), and the keyboard controller's notes, wheels and controllers.

    Owns where the synthesizer stands (`midiBank`, `midiProgram`), what it has sent of an NRPN
    form, the state of a bulk receive, and the global parameters. Reaches the ports, the banks,
    the host relays, the settings and the editor's preferences through references the controller
    hands it, and posts its events through the controller's poster.

    Threads: the message thread, except `setParameterFromHost` (and the sends it makes), which
    the host may call from any thread; its sends take no lock here and go through the output's
    wire, which orders them. */
class SynthLink
{
public:
    /** Posts an event code to the controller's queue; any thread, never waits. */
    using EventPoster = std::function<void (juce::uint32)>;

    SynthLink (ControllerSettings& controllerSettings, SynthPorts& ports, BankSet& bankSet,
               HostMidiRouter& hostRouting, HostRelays& relays, const EditorPreferences& editorPrefs,
               const ParameterTables& tables, EventPoster postEvent);

    //==============================================================================================
    // Parameter and performance messages
    void changeParameter (int index, int value, bool send, bool relayToHost, bool postEvent);
    void setParameterFromHost (int index, int value);
    void sendNrpn (int nrpn, int value, int delayMs);
    /** Sends edit-buffer byte `index`, just written with `value`, then reads the byte back and
        sends it again if another thread changed it meanwhile: whichever write came last, the
        synthesizer ends with the byte the plug-in holds. */
    void sendParameterByte (int index, int value, int delayMs);
    void selectProgram (int bank, int program, bool send);
    void sendClockSelect (int mode);
    void playNoteOn (int channel, int note, int velocity);
    void playNoteOff (int channel, int note);
    void playPitchBend (int channel, int value);
    /** Controller 1 straight to the synthesizer: the host hears only notes and bend. */
    void sendModulation (int channel, int value);

    //==============================================================================================
    // Input from the synthesizer and the keyboard controller
    void handleSynthInput();
    void handleKbcInput();
    /** One code from the synthesizer port without pass-through. */
    void handleSynthCode (juce::uint32 code);
    void handleSynthInputThru (juce::uint32 code);
    void handleKbcCode (juce::uint32 code);

    //==============================================================================================
    // SysEx requests and dumps
    /** Sends the request of SysExFrame's `command` (program `program` of bank `bank`, the edit
        buffer or the global parameters); any other command sends nothing. */
    void sendRequest (int command, int bank, int program);
    /** Marks the synthesizer off line and asks for its global parameters; their dump marks it
        on line again. */
    void probeConnection();
    void handleSysEx (const juce::Array<juce::uint8>& message);
    /** A program or edit-buffer dump; during a bulk receive, a program of the transfer. */
    void handleProgramDump (const juce::Array<juce::uint8>& message);
    /** The global parameters: the synthesizer is on line. */
    void handleGlobalDump (const juce::Array<juce::uint8>& message);
    /** Writes `record` to program `program` of user bank `bank` in the synthesizer. */
    void sendProgramDump (int bank, int program, const juce::Array<juce::uint8>& record);
    /** Sends the working bank's edit buffer to the synthesizer's edit buffer. */
    void sendEditBufferDump();

    /** Forgets the NRPN number the synthesizer selected: its next values count only after it
        sends a number again. */
    void forgetNrpnNumber() { nrpnIn.forgetNumber(); }
    const NrpnForm::Reader& nrpnReceived() const { return nrpnIn; }

    //==============================================================================================
    /** The synthesizer's current bank and program as the plug-in last selected or heard them. */
    int midiBank = 0;
    int midiProgram = 0;
    /** A bulk receive runs: program dumps are stored in their slots, and, while the transfer
        is shown, the next program is asked for. `transferKind` 7 receives every user bank. */
    bool bulkReceive = false;
    bool transferShown = false;
    int transferKind = -1;
    /** The synthesizer's global parameters from its last global dump. */
    juce::Array<juce::uint8> globals;
    /** The synthesizer answered the last probe. */
    bool online = false;

    /** The last controller number from the synthesizer: a bank select counts only after 0. */
    int lastController = NrpnForm::numberMsbController;

    /** The NRPN form as the synthesizer sent it so far (the receive registers). */
    NrpnForm::Reader nrpnIn;

private:
    void handleSynthController (int number, int value, juce::uint32 code);
    /** Controller 38 from the synthesizer completes an NRPN value. */
    void receiveNrpnValue();
    /** A program of a bulk receive: stored, then the next one asked for or the end announced. */
    void storeBulkProgram (int bank, int program, const juce::Array<juce::uint8>& record);
    void postParameter (int index, int value);

    ControllerSettings& controllerSettings;
    SynthPorts& ports;
    BankSet& bankSet;
    HostMidiRouter& hostRouting;
    HostRelays& relays;
    const EditorPreferences& editorPrefs;
    const ParameterTables& tables;
    EventPoster postEvent;

    JUCE_DECLARE_NON_COPYABLE (SynthLink)
};
