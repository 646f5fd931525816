#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

#include "AutosaveTimer.h"
#include "BankSet.h"
#include "ControllerEventQueue.h"
#include "ControllerSettings.h"
#include "EditorPreferences.h"
#include "HostMidiRouter.h"
#include "HostRelays.h"
#include "MidiCode.h"
#include "MidiCntrStateListener.h"
#include "ParDes.h"
#include "ParameterTables.h"
#include "SynthLink.h"
#include "SynthPorts.h"

/** The controller: keeps the host, the editor and the synthesizer in step.

    Owns its parts and wires them together: the settings, the MIDI ports, the banks (the edit
    buffer is in the working bank) with their file, the link to the synthesizer, the host MIDI
    routing, the relays to the host and the editor's preferences; besides them the parameter
    tables, the event queue and the listener list. Lives exactly as long as the plug-in instance.

    Threads: the message thread runs the editor, the timer and the handling of MIDI input; the
    host may call the parameter, program and chunk paths from any thread; the audio thread runs
    the host MIDI routing. The event queue and the routing's queue cross threads without a lock,
    so the audio thread and the host's threads never wait for the message thread here; `lock`
    guards only the listener list, which is used on the message thread.
*/
class MidiCntrState : public juce::ChangeListener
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
    void handleSynthInput() { link.handleSynthInput(); }
    void handleKbcInput() { link.handleKbcInput(); }
    void sendRequest (int command, int bank, int program) { link.sendRequest (command, bank, program); }
    void probeConnection() { link.probeConnection(); }
    void handleSysEx (const juce::Array<juce::uint8>& message) { link.handleSysEx (message); }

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
    ParameterTables tables;
    SynthLink link { *this };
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
