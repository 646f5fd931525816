#pragma once

#include <pluginterfaces/fst/fst.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "PluginLibrary.h"

/** The transport the host reports when the plug-in asks for the time. */
struct HostTransport
{
    bool playing = false;
    bool recording = false;
    bool looping = false;
    double tempo = 120.0;
    double ppqPosition = 0.0;
    double barStartPpq = 0.0;
    double loopStartPpq = 0.0;
    double loopEndPpq = 0.0;
    double samplePosition = 0.0;
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;
    /** Added to the flags the fields above imply (for example kVstTransportChanged). */
    int extraFlags = 0;

    /** Playing at 120 BPM, at the start of block `number` of `blockSize` samples. */
    static HostTransport playingAtBlock (int number, int blockSize, double sampleRate)
    {
        HostTransport transport;
        transport.playing = true;
        transport.ppqPosition = number * blockSize * 2.0 / sampleRate;
        transport.samplePosition = (double) number * blockSize;
        return transport;
    }
};

/** One MIDI event handed to the plug-in; bytes starting with F0 travel as a SysEx event. */
struct HostMidiEvent
{
    int deltaFrames = 0;
    std::vector<unsigned char> bytes;
};

/** One event the plug-in sent to the host. */
struct PluginMidiEvent
{
    int deltaFrames = 0;
    bool isSysEx = false;
    std::vector<unsigned char> bytes;
};

enum class ParameterEditKind
{
    automate,
    beginEdit,
    endEdit
};

/** One parameter notification from the plug-in, in arrival order. */
struct ParameterEdit
{
    ParameterEditKind kind = ParameterEditKind::automate;
    int index = 0;
    float value = 0.0f;
};

struct EditorSize
{
    int width = 0;
    int height = 0;
};

/** Audio buffers of one block, one vector per channel, all of the same length. */
struct AudioChannels
{
    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<float>> outputs;
};

/** A minimal VST 2.4 host for one plug-in instance: loads the library, answers the plug-in's
    callbacks and records what it sends back. The recording may be fed from the plug-in's own
    threads, so every log is guarded; the calls into the plug-in are made on the caller's thread. */
class VstHost
{
public:
    VstHost();
    ~VstHost();

    VstHost (const VstHost&) = delete;
    VstHost& operator= (const VstHost&) = delete;

    // --- lifecycle -------------------------------------------------------------------------
    /** Loads the library and calls its entry point; false (see lastError) when either fails. */
    bool load (const std::string& pluginPath);
    void open();
    /** effClose; the plug-in instance is gone afterwards, the library stays loaded. */
    void close();
    /** Closes the instance when needed and unloads the library. */
    void unload();

    bool isLoaded() const { return effect != nullptr; }
    bool isOpen() const { return opened; }
    const std::string& lastError() const { return error; }
    AEffect* plugin() const { return effect; }

    /** Raw access for opcodes the wrappers below do not cover. */
    VstIntPtr dispatch (int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);

    // --- identity --------------------------------------------------------------------------
    std::string effectName();
    std::string vendorString();
    std::string productString();
    int vendorVersion();
    int uniqueId() const;
    int version() const;
    VstIntPtr flags() const;
    bool hasFlag (int flag) const;
    int numInputs() const;
    int numOutputs() const;
    int numPrograms() const;
    int numParams() const;
    VstIntPtr canDo (const std::string& capability);

    // --- parameters ------------------------------------------------------------------------
    float getParameter (int index);
    void setParameter (int index, float value);
    std::string parameterName (int index);
    std::string parameterDisplay (int index);
    std::string parameterLabel (int index);

    // --- programs --------------------------------------------------------------------------
    void setProgram (int index);
    int getProgram();
    std::string programName();
    std::string programNameIndexed (int index);
    /** Renames the current program (effSetProgramName). */
    void renameProgram (const std::string& name);

    // --- chunks ----------------------------------------------------------------------------
    /** effGetChunk: index 0 asks for the bank, any other for the current program. */
    std::vector<unsigned char> getChunk (int index);
    VstIntPtr setChunk (int index, const std::vector<unsigned char>& data);

    // --- processing ------------------------------------------------------------------------
    void startProcessing (double sampleRate, int blockSize);
    void stopProcessing();
    /** Channels sized to the plug-in's inputs and outputs, inputs filled with value. */
    AudioChannels makeChannels (int numSamples, float inputValue = 0.0f) const;
    /** effProcessEvents with the events (when there are any), then processReplacing. */
    void processBlock (const std::vector<HostMidiEvent>& events, AudioChannels& channels);

    void setTransport (const HostTransport& transport);

    // --- editor ----------------------------------------------------------------------------
    /** effEditGetRect; false when the plug-in gives no rectangle. */
    bool editorRect (EditorSize& size);
    /** effEditOpen with a native parent window (an X11 Window id on Linux, an HWND on Windows). */
    bool openEditor (void* parentWindow);
    void idleEditor();
    void closeEditor();
    /** The last size the plug-in asked for through audioMasterSizeWindow (0 x 0 when none). */
    EditorSize requestedEditorSize() const;

    // --- what the plug-in told the host ----------------------------------------------------
    std::vector<PluginMidiEvent> outputEvents() const;
    void clearOutputEvents();
    std::vector<ParameterEdit> parameterEdits() const;
    void clearParameterEdits();
    int callbackCount (int opcode) const;

    static constexpr int hostVersion = 2400;

private:
    static VstIntPtr hostCallback (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt);
    static VstHost* hostFor (AEffect* effect);

    VstIntPtr answer (int opcode, int index, VstIntPtr value, void* ptr, float opt);
    VstIntPtr answerTime();
    VstIntPtr answerCanDo (const char* capability) const;
    VstIntPtr copyString (void* destination, const char* text) const;
    void recordEvents (const VstEvents* events);
    void recordEdit (ParameterEditKind kind, int index, float value);

    std::string askString (int opcode, int index = 0);
    void buildEventList (const std::vector<HostMidiEvent>& events);

    PluginLibrary library;
    AEffect* effect = nullptr;
    bool opened = false;
    std::string error;

    // Read by callbacks that may come from the plug-in's own threads.
    std::atomic<bool> processing { false };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<int> blockSize { 512 };

    mutable std::mutex transportLock;
    HostTransport transport;
    VstTimeInfo timeAnswer {};

    mutable std::mutex logLock;
    std::vector<PluginMidiEvent> pluginEvents;
    std::vector<ParameterEdit> edits;
    std::map<int, int> callbackCounts;
    EditorSize requestedSize;

    // Storage the plug-in may read until the next block, as the interface requires.
    std::vector<VstMidiEvent> midiStorage;
    std::vector<VstMidiSysexEvent> sysexStorage;
    std::vector<std::vector<char>> sysexBytes;
    std::vector<VstIntPtr> eventListStorage;
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
};
