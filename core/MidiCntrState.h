#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>

#include "AutosaveTimer.h"
#include "Bank_Program.h"
#include "ControllerEventQueue.h"
#include "HandlerComp.h"
#include "HostMidiQueue.h"
#include "MidiCode.h"
#include "MidiCntrStateListener.h"
#include "ParDes.h"
#include "ParameterTables.h"
#include "SettingsFileStore.h"
#include "SynthGestures.h"
#include "SynthLink.h"
#include "UserBankFileStore.h"

class MIDI_OUT_Control;
class MIDI_IN_Control;
class MIDI_KBC_Control;

/** The controller: keeps the host, the editor and the synthesizer in step.

    Owns the banks, the edit buffer (in the working bank), the parameter tables, the link to the
    synthesizer, the MIDI ports, the settings, the relays to the host, the event queue and the
    listener list. Lives exactly as long as the plug-in instance.

    Threads: the message thread runs the editor, the timer and the handling of MIDI input; the
    host may call the parameter, program and chunk paths from any thread; the audio thread runs
    the host MIDI routing. The event queue and `hostMidi` cross threads without a lock, so the
    audio thread and the host's threads never wait for the message thread here; `lock` guards
    only the listener list, which is used on the message thread.
*/
class MidiCntrState : public juce::ChangeListener
{
public:
    static constexpr int parameterSlots = ParameterTables::slots;
    static constexpr int numberedBanks = 8;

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
    // Relays and edit gestures to the host (message thread)
    void relayParameter (int index, int value);
    void beginGesture (int index);
    void endGesture (int index);
    void beginSynthGesture (int index);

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
    // Host MIDI routing
    void processHostMidi (juce::MidiBuffer& hostBuffer, int numSamples, int rate);
    static bool thruFilter (const juce::MidiMessage& message);
    void postHostMidiEvent (const juce::MidiMessage& message);
    void addHostController (int channel, int controller, int value);
    void addHostNoteOn (int channel, int note, int velocity);
    void addHostNoteOff (int channel, int note);
    void addHostProgramChange (int channel, int program);
    void addHostPitchBend (int channel, int value);
    void addHostChannelPressure (int channel, int pressure);
    void addHostAftertouch (int channel, int note, int pressure);
    /** The clock that stamps host MIDI for the host (not the output's times, which are on the
        devices' clock); a plain pointer so tests can stand in a clock of their own. */
    juce::uint32 (*millisecondCounter)() = &juce::Time::getMillisecondCounter;

    //==============================================================================================
    // MIDI ports
    void openPorts();

    //==============================================================================================
    // Settings file and MIDI latency
    static juce::String versionText();
    static juce::String settingsFileName();
    static juce::String bankFileName();
    static juce::File settingsFolder();
    static juce::File settingsFile();
    /** Mode 0 loads the file; any other mode saves: the entries this instance changed go on top
        of the newest file, and the rest as this instance holds them unless another instance
        wrote the file meanwhile. */
    void readWriteSettings (int mode);
    void setDefaultSettings();
    static juce::String formatSettings (const juce::StringArray& entries);
    static juce::StringArray parseSettings (const juce::String& text);
    static juce::String readSettingsText (const juce::File& file);
    static bool writeTextFile (const juce::File& file, const juce::String& text);
    void initLatency();
    void setLatency (int mode, const juce::Array<int>& delays);
    /** Takes new delays (message thread); real-time readers see them through `liveLatencies`. */
    void replaceLatencies (int mode, juce::Array<int> delays);
    /** Settings entry `index` read from its leading digits; 0 when missing or not a number. */
    int settingAsInt (int index) const;
    /** The MIDI output delay in use for the current sample rate; any thread, no allocation. */
    int currentDelayMs() const;

    //==============================================================================================
    // User-bank file
    /** 14-byte opening, the four user banks, 13-byte closing. */
    static constexpr int bankFileSize = 14 + 4 * 32768 + 13;
    static_assert (bankFileSize == UserBankFileStore::fileSize);
    static juce::File bankFile();
    juce::Array<juce::uint8> readBankFile() const;
    juce::Array<juce::uint8> buildBankFileImage() const;
    static juce::MemoryBlock textToBlock (const juce::String& text);
    static juce::MemoryBlock bytesToBlock (const juce::Array<juce::uint8>& bytes);
    void loadUserBanks();
    /** Writes the user-bank slots this instance changed onto the newest file (creating a missing
        one); true when the file holds them afterwards. */
    bool writeUserBankFile();

    /** How often changes are looked for, to be written soon after they settle. */
    static constexpr int autosaveIntervalMs = 1000;

    //==============================================================================================
    // Sample rate (set by the processor's block processing)
    void setSampleRateIndex (int rate);
    static int rateIndexFor (int rate);

    //==============================================================================================
    ParDes parDes;
    ParameterTables tables;
    SynthLink link { *this };
    std::unique_ptr<MIDI_OUT_Control> midiOut;
    std::unique_ptr<MIDI_IN_Control> midiIn;
    std::unique_ptr<MIDI_KBC_Control> kbcIn;
    ControllerEventQueue events;
    juce::Array<juce::uint8> pendingHostNotices;
    std::unique_ptr<HandlerComp> parameterRelay;
    std::unique_ptr<HandlerComp> gestureEndRelay;
    std::unique_ptr<HandlerComp> gestureBeginRelay;
    SynthGestures synthGestures { parameterSlots, [this] (int index) { beginGesture (index); },
                                  [this] (int index) { endGesture (index); } };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<int> blockSize { 0 };
    bool editorReady = false;
    int latencyMode = 0;
    juce::Array<int> latencies;
    std::atomic<int> rateIndex { 0 };
    bool firstOpenDone = false;
    bool settingsInvalid = false;
    std::atomic<bool> clockSend { false };
    /** Written by the editor's channel menu, read by every send, also on the host's thread. */
    std::atomic<int> channel { 1 };
    std::atomic<bool> thruInToHost { false };
    std::atomic<bool> thruHostMonitor { false };
    std::atomic<bool> thruHostToOut { true };
    std::atomic<bool> thruKbcToHost { false };
    std::atomic<int> currentProgram { 0 };
    int lowestNote = 36;
    int velocity = 100;
    std::atomic<bool> hostSlotDialogOpen { false };
    juce::StringArray settings;
    float scale = 1.0f;
    bool useLoadedData = false;
    std::array<std::unique_ptr<Bank_Program>, numberedBanks> banks;
    juce::Array<Bank_Program*> bankList;
    std::unique_ptr<Bank_Program> workingBank;
    bool scanMode = false;
    int scanInPort = 0;
    int scanOutPort = 0;
    juce::CriticalSection lock;
    /** MIDI bound for the host, from the message thread to the next block. */
    HostMidiQueue hostMidi;
    /** Storage the host routing reuses block after block, so the audio thread never allocates. */
    juce::MidiBuffer thruBuffer;
    /** The block's MIDI for the host while it is spread over the block (audio thread only). */
    juce::MidiBuffer blockForHost;
    /** When the last passed-through message is due at the synthesizer (audio thread, under `lock`). */
    double lastThruDueMs = 0.0;
    juce::Array<MidiCntrStateListener*> listeners;

    /** `latencies` (missing entries as 0) and `latencyMode` as the audio and host threads read
        them: one atomic each, so a reader never waits for the message thread. */
    std::array<std::atomic<int>, 7> liveLatencies {};
    std::atomic<int> liveLatencyMode { 0 };
    /** The thread that registered the listeners: posts made on it call them, while it is still
        the message thread. */
    std::atomic<juce::Thread::ThreadID> listenerThread { nullptr };

    /** The two files every instance shares: each instance writes only what it changed. */
    SettingsFileStore settingsStore { settingsFile() };
    UserBankFileStore userBankStore { bankFile() };
    /** Writes settled changes while the instance runs (message thread). */
    AutosaveTimer autosave { [this] { saveSettledChanges(); } };

private:
    // The writers' messages the block takes over, and room for the host's own messages that
    // monitoring sends back, SysEx included.
    static constexpr size_t blockForHostBytes = (size_t) HostMidiQueue::largestTakeBytes + 8192;
    // Factory bank that fills each numbered bank when no user-bank file supplies it.
    static constexpr int factoryBankOf[numberedBanks] = { 0, 1, 2, 0, 0, 1, 2, 0 };

    void createBanks();
    void notifyListeners();
    void saveSettledChanges();
    void passHostMessageToSynth (const juce::uint8* data, int size, int position, double nowMs, int delayMs, int rate);
    void postHostMidiBytes (const juce::uint8* data, int size);
    void spreadHostMidiOver (juce::MidiBuffer& hostBuffer, int numSamples);
    void queueForHost (const juce::MidiMessage& message);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiCntrState)
};
