#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

#include "AutosaveTimer.h"
#include "BankSet.h"
#include "ControllerEventQueue.h"
#include "ControllerSettings.h"
#include "DisplayCodeTable.h"
#include "EditorPreferences.h"
#include "HostMidiRouter.h"
#include "HostRelays.h"
#include "MidiCntrStateListener.h"
#include "ParDes.h"
#include "SynthPorts.h"

/** The controller: keeps the host, the editor and the synthesizer in step.

    Owns its parts and wires them together: the settings, the MIDI ports, the banks (the edit
    buffer is in the working bank) with their file, the host MIDI routing, the relays to the
    host and the editor's preferences; besides them the parameter tables, the event queue and
    the listener list. Lives exactly as long as the plug-in instance.

    Threads: the message thread runs the editor, the timer and the handling of MIDI input; the
    host may call the parameter, program and chunk paths from any thread; the audio thread runs
    the host MIDI routing. The event queue and the routing's queue cross threads without a lock,
    so the audio thread and the host's threads never wait for the message thread here; `lock`
    guards only the listener list, which is used on the message thread.
*/
class MidiCntrState : public juce::ChangeListener
{
public:
    static constexpr int parameterSlots = 200;
    static constexpr int numberedBanks = BankSet::numberedBanks;

    // Event codes (top byte) posted to the listener.
    static constexpr juce::uint32 eventParameter = 0x10000000;
    static constexpr juce::uint32 eventReloaded = 0x11000000;
    static constexpr juce::uint32 eventOnline = 0x12000000;
    static constexpr juce::uint32 eventOffline = 0x13000000;
    static constexpr juce::uint32 eventTransferFinished = 0x16000000;
    static constexpr juce::uint32 eventTransferProgress = 0x17000000;
    static constexpr juce::uint32 eventBankChanged = 0x19000000;

    MidiCntrState();
    ~MidiCntrState() override;

    //==============================================================================================
    // Construction, events and listeners
    void init();
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    /** Any thread; never waits or allocates. Listeners are called only when the post is made on
        the message thread that registered them (see MidiCntrStateListener). */
    void postEvent (juce::uint32 code);
    void postNoteOff (int channel, int note);
    void addListener (MidiCntrStateListener* listener);
    void removeListener (MidiCntrStateListener* listener);

    /** Takes every waiting event code, oldest first (message thread). */
    juce::Array<juce::uint32> takeEvents();

    void loadHostProgram();
    void storeProgram (bool toBank, int bank, int program, const juce::Array<juce::uint8>& record);

    /** ((kind + channel field) << 20) + data; channel 16 is written as channel field 0. */
    static juce::uint32 packMidi (int kind, int channel, int data);
    /** The packed form of a short message, or 0 for kinds that are never packed. */
    static juce::uint32 packMidiMessage (const juce::MidiMessage& message);
    static int packedKind (juce::uint32 code);      // 0x80 .. 0xE0
    static int packedChannel (juce::uint32 code);   // 1 .. 16
    static int packedData (juce::uint32 code);      // bits 0 .. 13

    //==============================================================================================
    // Parameter tables and NRPN map
    void initParameterTables();
    void initNrpnIndexMap();
    int indexForNrpn (int nrpn) const;

    //==============================================================================================
    // Parameter and performance messages
    void changeParameter (int index, int value, bool send, bool relayToHost, bool postEvent);
    void setParameterFromHost (int index, int value);
    void sendNrpn (int nrpn, int value, int delayMs, double rate);
    /** Sends edit-buffer byte `index`, just written with `value`, then reads the byte back and
        sends it again if another thread changed it meanwhile: whichever write came last, the
        synthesizer ends with the byte the plug-in holds. */
    void sendParameterByte (int index, int value, int delayMs);
    void selectProgram (int bank, int program, bool send);
    void sendClockSelect (int mode);
    void playNoteOn (int channel, int note, int velocity);
    void playNoteOff (int channel, int note);
    void playPitchBend (int channel, int value);
    void handleSynthInput();
    void handleSynthInputThru (juce::uint32 code);
    void handleKbcInput();
    /** One code from the synthesizer port without pass-through. */
    void handleSynthCode (juce::uint32 code);
    void handleSynthController (int number, int value, juce::uint32 code);
    /** Controller 38 from the synthesizer completes an NRPN value. */
    void receiveNrpnValue (int valueLsb);
    void handleKbcCode (juce::uint32 code);
    /** Controllers 0, 6, 32, 38, 98 and 99: bank select and the NRPN form. */
    static bool isNrpnOrBankController (int number);

    //==============================================================================================
    // SysEx requests and dumps
    static juce::Array<juce::uint8> makeSysExHeader();
    void sendRequest (int type, int bank, int program);
    void probeConnection();
    void handleSysEx (const juce::Array<juce::uint8>& message);
    void handleProgramDump (const juce::Array<juce::uint8>& message);
    void handleGlobalDump (const juce::Array<juce::uint8>& message);
    /** A program of a bulk receive: stored, then the next one asked for or the end announced. */
    void storeBulkProgram (int bank, int program, const juce::Array<juce::uint8>& record);

    //==============================================================================================
    // The parts, in the order they are made: each one is given the ones before it that it needs.
    ControllerSettings settings;
    SynthPorts ports { settings };
    BankSet banks;
    HostMidiRouter hostRouting { ports, [this] (juce::uint32 code) { postEvent (code); } };
    HostRelays relays { parameterSlots, [this] (int index) { return maximumOf (index); } };
    EditorPreferences editorPrefs;

    //==============================================================================================
    ParDes parDes;
    ControllerEventQueue events;
    juce::uint8 lastController = 0x63;
    bool transferShown = false;
    bool bulkReceive = false;
    int transferKind = -1;
    juce::Array<juce::int16> minimum;
    juce::Array<juce::int16> maximum;
    DisplayCodeTable displayCode;
    juce::Array<juce::uint16> nrpnOfIndex;
    int midiBank = 0;
    int midiProgram = 0;
    juce::Array<juce::uint8> indexOfNrpn;
    juce::uint8 rxNrpnLsb = 255;
    juce::uint8 rxNrpnMsb = 255;
    juce::uint8 rxValueLsb = 0;
    juce::uint8 rxValueMsb = 0;
    juce::uint8 rxNrpn = 0;
    juce::uint8 rxValue = 0;
    juce::Array<juce::uint8> globals;
    bool useLoadedData = false;
    bool online = false;
    juce::CriticalSection lock;
    juce::Array<MidiCntrStateListener*> listeners;

    /** The thread that registered the listeners: posts made on it call them, while it is still
        the message thread. */
    std::atomic<juce::Thread::ThreadID> listenerThread { nullptr };

    /** How often changes are looked for, to be written soon after they settle. */
    static constexpr int autosaveIntervalMs = 1000;
    /** Writes settled changes of both files while the instance runs (message thread). */
    AutosaveTimer autosave { [this] { saveSettledChanges(); } };

private:
    void notifyListeners();
    void saveSettledChanges();
    int maximumOf (int index) const { return maximum[index]; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiCntrState)
};
