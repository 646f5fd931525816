#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

#include "MidiCntrStateListener.h"
#include "core/files/AutosaveTimer.h"
#include "core/files/BankSet.h"
#include "core/files/ControllerSettings.h"
#include "core/files/SettingsFileStore.h"
#include "core/host/ControllerEventQueue.h"
#include "core/host/HostMidiRouter.h"
#include "core/host/HostRelays.h"
#include "core/link/SynthLink.h"
#include "core/model/EditorPreferences.h"
#include "core/model/ParDes.h"
#include "core/model/ParameterTables.h"
#include "core/ports/SynthPorts.h"
#include "core/protocol/MidiCode.h"
#include "core/protocol/SysExFrame.h"

/** The controller: keeps the host, the editor and the synthesizer in step.

    Owns its parts and wires them together: the settings, the MIDI ports, the banks (the edit
    buffer is in the working bank) with their file, the link to the synthesizer, the host MIDI
    routing, the relays to the host and the editor's preferences; besides them the parameter
    tables, the event queue and the listener list. Lives exactly as long as the plug-in instance.
    Its operations are its own; where a part does the work, the operation here hands it on.

    Where each of the controller's fields lives:
    - here: `parDes`, `events`, `useLoadedData`, `lock`, `listeners`;
    - `controllerSettings` (ControllerSettings): `settings` (the entries), `settingsInvalid`,
      `firstOpenDone`;
    - `ports` (SynthPorts): `midiOut`, `midiIn`, `kbcIn`, `sampleRate`, `blockSize`, `rateIndex`,
      `latencyMode`, `latencies`, `clockSend`, `channel`;
    - `bankSet` (BankSet): `banks`, `bankList`, `workingBank`, `currentProgram`;
    - `hostRouting` (HostMidiRouter): `hostMidi`, `thruInToHost`, `thruHostMonitor`,
      `thruHostToOut`, `thruKbcToHost`;
    - `relays` (HostRelays): `parameterRelay`, `gestureEndRelay`, `gestureBeginRelay`,
      `pendingHostNotices`; `relays.synthGestures` (SynthGestures): `synthGestureIndices`,
      `synthGestureOpen`;
    - `editorPrefs` (EditorPreferences): `editorReady`, `scale`, `lowestNote`, `velocity`,
      `hostSlotDialogOpen`, `scanMode`, `scanInPort`, `scanOutPort`;
    - `tables` (ParameterTables): `minimum`, `maximum`, `displayCode`, `nrpnOfIndex`, `indexOfNrpn`;
    - `link` (SynthLink): `midiBank`, `midiProgram`, `lastController`, `transferShown`,
      `bulkReceive`, `transferKind`, `globals`, `online`; `link.nrpnIn` (NrpnForm::Reader):
      `rxNrpnMsb`, `rxNrpnLsb`, `rxValueMsb`, `rxValueLsb`, `rxNrpn`, `rxValue`;
    - the output's wire (NrpnTrimmer::Received, one per MIDI channel, kept by the wire thread
      that writes the forms): `lastNrpn`, `lastValueMsb`, `lastValueLsb`.

    Its own timer ends the gestures the synthesizer's knobs open (timerCallback); it is started
    on the message thread and stopped first thing when the controller is destroyed, so no
    callback reaches a part that is going, whichever thread the host destroys the instance on.

    Threads: the message thread runs the editor, the timer and the handling of MIDI input; the
    host may call the parameter, program and chunk paths from any thread; the audio thread runs
    the host MIDI routing. The event queue and the routing's queue cross threads without a lock,
    so the audio thread and the host's threads never wait for the message thread here; `lock`
    guards only the listener list, which is used on the message thread.
*/
class MidiCntrState : public juce::ChangeListener,
                      public juce::Timer
{
public:
    static constexpr int parameterSlots = ParameterTables::slots;
    static constexpr int numberedBanks = BankSet::numberedBanks;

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

    //==============================================================================================
    // The synthesizer link's operations (see SynthLink)
    void changeParameter (int index, int value, bool send, bool relayToHost, bool post)
        { link.changeParameter (index, value, send, relayToHost, post); }
    void setParameterFromHost (int index, int value) { link.setParameterFromHost (index, value); }
    void selectProgram (int bank, int program, bool send) { link.selectProgram (bank, program, send); }
    void sendClockSelect (int mode) { link.sendClockSelect (mode); }
    void playNoteOn (int channelNumber, int note, int noteVelocity)
        { link.playNoteOn (channelNumber, note, noteVelocity); }
    void playNoteOff (int channelNumber, int note) { link.playNoteOff (channelNumber, note); }
    void playPitchBend (int channelNumber, int value) { link.playPitchBend (channelNumber, value); }
    void sendModulation (int channelNumber, int value) { link.sendModulation (channelNumber, value); }
    void handleSynthInput() { link.handleSynthInput(); }
    void handleKbcInput() { link.handleKbcInput(); }
    void sendRequest (int command, int bank, int program) { link.sendRequest (command, bank, program); }
    void probeConnection() { link.probeConnection(); }
    void handleSysEx (const juce::Array<juce::uint8>& message) { link.handleSysEx (message); }
    void handleProgramDump (const juce::Array<juce::uint8>& message) { link.handleProgramDump (message); }
    void handleGlobalDump (const juce::Array<juce::uint8>& message) { link.handleGlobalDump (message); }
    void sendProgramDump (int bank, int program, const juce::Array<juce::uint8>& record)
        { link.sendProgramDump (bank, program, record); }
    void sendEditBufferDump() { link.sendEditBufferDump(); }
    /** The NRPN form of `nrpn` with `value`, trimmed to what the synthesizer lacks. The output
        turns the delay into wire time itself, so the rate is not needed for it. */
    void sendNrpn (int nrpn, int value, int delayMs, double /*sampleRate*/) { link.sendNrpn (nrpn, value, delayMs); }
    void handleSynthInputThru (juce::uint32 code) { link.handleSynthInputThru (code); }
    /** F0 01 29. */
    static juce::Array<juce::uint8> makeSysExHeader() { return SysExFrame::header(); }

    //==============================================================================================
    // The ports (see SynthPorts) and the MIDI output delay
    /** Makes and opens the ports the settings name, sets the pass-through switches as a newly
        opened instance starts with them, and takes the delays from the settings. */
    void openPorts();
    void initLatency() { ports.initLatency(); }
    void setLatency (int mode, const juce::Array<int>& delays) { ports.setLatency (mode, delays); }

    //==============================================================================================
    // Host MIDI (see HostMidiRouter)
    void processHostMidi (juce::MidiBuffer& hostBuffer, int numSamples, int rate)
        { hostRouting.processHostMidi (hostBuffer, numSamples, rate); }
    static bool thruFilter (const juce::MidiMessage& message)
        { return HostMidiRouter::passesThru (message.getRawData(), message.getRawDataSize()); }
    void postHostMidiEvent (const juce::MidiMessage& message)
        { hostRouting.postHostMidiBytes (message.getRawData(), message.getRawDataSize()); }
    void addHostController (int channelNumber, int controller, int value)
        { hostRouting.addController (channelNumber, controller, value); }
    void addHostNoteOn (int channelNumber, int note, int noteVelocity)
        { hostRouting.addNoteOn (channelNumber, note, noteVelocity); }
    void addHostNoteOff (int channelNumber, int note) { hostRouting.addNoteOff (channelNumber, note); }
    void addHostProgramChange (int channelNumber, int program)
        { hostRouting.addProgramChange (channelNumber, program); }
    void addHostPitchBend (int channelNumber, int value) { hostRouting.addPitchBend (channelNumber, value); }
    void addHostChannelPressure (int channelNumber, int pressure)
        { hostRouting.addChannelPressure (channelNumber, pressure); }
    void addHostAftertouch (int channelNumber, int note, int pressure)
        { hostRouting.addAftertouch (channelNumber, note, pressure); }

    //==============================================================================================
    // The settings file (see ControllerSettings)
    static juce::String versionText() { return ControllerSettings::versionText(); }
    static juce::String settingsFileName() { return ControllerSettings::file().getFileName(); }
    void readWriteSettings (int mode) { controllerSettings.readWriteSettings (mode); }
    void setDefaultSettings() { controllerSettings.settings = SettingsFileStore::defaults (versionText()); }
    static juce::String formatSettings (const juce::StringArray& entries) { return SettingsFileStore::format (entries); }
    static juce::StringArray parseSettings (const juce::String& text) { return SettingsFileStore::parse (text); }
    static juce::String readSettingsText (const juce::File& file) { return SettingsFileStore::readText (file); }
    static bool writeTextFile (const juce::File& file, const juce::String& text)
        { return ControllerSettings::writeTextFile (file, text); }

    //==============================================================================================
    // The user-bank file (see BankSet)
    static juce::String bankFileName() { return BankSet::file().getFileName(); }
    /** The user-bank file's bytes as the controller's start-up reads them (empty when there is
        no file); what they hold becomes this instance's starting point, so it is read once, by
        `init`. */
    juce::Array<juce::uint8> readBankFile() { return bankSet.startUpRead(); }
    juce::Array<juce::uint8> buildBankFileImage() const { return bankSet.fileImage(); }
    /** One byte per character. */
    static juce::MemoryBlock textToBlock (const juce::String& text) { return SettingsFileStore::bytesOf (text); }
    static juce::MemoryBlock bytesToBlock (const juce::Array<juce::uint8>& bytes)
        { return { bytes.getRawDataPointer(), (size_t) bytes.size() }; }

    //==============================================================================================
    // The parameter tables (see ParameterTables)
    void initParameterTables() { tables.initParameterTables(); }
    void initNrpnIndexMap() { tables.initNrpnIndexMap(); }
    int indexForNrpn (int nrpn) const { return tables.indexForNrpn (nrpn); }

    //==============================================================================================
    // Edit gestures to the host (see HostRelays)
    void beginGesture (int index) { relays.beginGesture (index); }
    void endGesture (int index) { relays.endGesture (index); }
    void beginSynthGesture (int index) { relays.beginSynthGesture (index); }
    /** The timer of the synthesizer's knob gestures (started and stopped by
        `relays.synthGestures`): ends every open one once the synthesizer's values have settled,
        a second after the last. Message thread. */
    void timerCallback() override { relays.synthGestures.wake(); }

    //==============================================================================================
    // The parts, in the order they are made: each one is given the ones before it that it needs.
    ControllerSettings controllerSettings;
    SynthPorts ports { controllerSettings };
    BankSet bankSet;
    HostMidiRouter hostRouting { ports, [this] (juce::uint32 code) { postEvent (code); } };
    HostRelays relays { parameterSlots, [this] (int index) { return maximumOf (index); }, *this };
    EditorPreferences editorPrefs;

    //==============================================================================================
    ParDes parDes;
    ParameterTables tables;
    SynthLink link { controllerSettings, ports, bankSet, hostRouting, relays, editorPrefs, tables,
                     [this] (juce::uint32 code) { postEvent (code); } };
    ControllerEventQueue events;
    bool useLoadedData = false;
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
    int maximumOf (int index) const { return tables.maximum[index]; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiCntrState)
};
