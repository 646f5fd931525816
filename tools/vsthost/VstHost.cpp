/*
 * Hosts one VST 2 plug-in in both directions: calls go out through the effect's function pointers,
 * and the plug-in's own calls come back through a static callback that finds the right host
 * object. The expected order is load, open, startProcessing, any number of processBlock calls,
 * then unload, which stops and closes as needed. What the plug-in sends back, such as events,
 * edits, size requests and callback counts, is logged under logLock and handed out as copies. The
 * transport has a lock of its own, so one thread can set it while another asks for the time.
 */
#include "VstHost.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace
{
using EntryPoint = AEffect* (*) (audioMasterCallback);

// While a plug-in's entry point runs its AEffect is not yet known to the host (the first
// callback even comes with no AEffect at all), so callbacks are routed to the host being loaded.
std::mutex loadGuard;
// Atomic because hostFor reads it without taking loadGuard.
std::atomic<VstHost*> hostBeingLoaded { nullptr };

// Generous: plug-ins routinely write more than the interface's nominal string lengths.
constexpr size_t textBufferSize = 512;

// Names are compared exactly, including case; a name not in this list is answered with 0.
const char* const hostCapabilities[] = {
    "sendVstEvents",   "sendVstMidiEvent", "sendVstTimeInfo",
    "receiveVstEvents", "receiveVstMidiEvent", "sizeWindow",
};

// Bytes in a message, taken from its status byte. Channel messages ignore the channel: 0xc5
// becomes kind 0xc0 and gives 2, 0x91 becomes 0x90 and gives 3. System messages from 0xf0 up are
// matched whole: 0xf2 gives 3, 0xf8 gives 1.
size_t midiMessageLength (unsigned char status)
{
    if (status >= 0xf0)
        return (status == 0xf1 || status == 0xf3) ? 2 : (status == 0xf2 ? 3 : 1);

    const unsigned char kind = status & 0xf0;
    return (kind == 0xc0 || kind == 0xd0) ? 2 : 3;
}

// The base flags are set even when the transport is stopped. extraFlags is merged in by OR, so it
// can add bits but not take one away.
int transportFlags (const HostTransport& transport)
{
    int flags = kVstNanosValid | kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;

    if (transport.playing)
        flags |= kVstTransportPlaying;

    if (transport.recording)
        flags |= kVstTransportRecording;

    if (transport.looping)
        flags |= kVstTransportCycleActive | kVstCyclePosValid;

    return flags | transport.extraFlags;
}
} // namespace

VstHost::VstHost() = default;

VstHost::~VstHost()
{
    unload();
}

// --- lifecycle --------------------------------------------------------------------------------

bool VstHost::load (const std::string& pluginPath)
{
    // Loading again replaces the current plug-in, which is closed before its library goes.
    unload();
    error.clear();

    if (! library.load (pluginPath))
    {
        error = library.lastError();
        return false;
    }

    auto entry = reinterpret_cast<EntryPoint> (library.findSymbol ("VSTPluginMain"));

    // Older VST 2 plug-ins export their entry point under this name.
    if (entry == nullptr)
        entry = reinterpret_cast<EntryPoint> (library.findSymbol ("main"));

    if (entry == nullptr)
    {
        error = "the library exports no VSTPluginMain";
        library.unload();
        return false;
    }

    {
        // Held across the whole entry call because there is a single hostBeingLoaded slot: two
        // hosts loading at once would receive each other's callbacks.
        const std::lock_guard<std::mutex> guard (loadGuard);
        hostBeingLoaded = this;
        effect = entry (&VstHost::hostCallback);

        // From here on callbacks carrying this effect find their host by themselves. It is stored
        // before the slot is emptied, so there is no moment in between without a route.
        if (effect != nullptr)
            effect->resvd1 = reinterpret_cast<VstIntPtr> (this);

        hostBeingLoaded = nullptr;
    }

    if (effect == nullptr || effect->magic != kEffectMagic)
    {
        error = effect == nullptr ? "the entry point returned no plug-in" : "the plug-in has the wrong magic number";
        // Cleared before the library goes, so that a later close sends nothing to an object that
        // failed the test.
        effect = nullptr;
        library.unload();
        return false;
    }

    return true;
}

void VstHost::open()
{
    // Calling open twice sends effOpen once.
    if (effect != nullptr && ! opened)
    {
        dispatch (effOpen);
        opened = true;
    }
}

void VstHost::close()
{
    if (effect == nullptr)
        return;

    // The plug-in is switched off before it is deleted; the order matters because effClose leaves
    // no object to talk to.
    if (processing)
        stopProcessing();

    // effClose deletes the instance even when effOpen never came, so it is always sent.
    dispatch (effClose);
    effect = nullptr;
    opened = false;
}

void VstHost::unload()
{
    // Closing comes first: the dispatcher is code inside the library and cannot be called once
    // that is unmapped.
    close();
    library.unload();
}

VstIntPtr VstHost::dispatch (int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    // Answering 0 without a plug-in lets the wrappers that go through here be called in any state.
    if (effect == nullptr)
        return 0;

    return effect->dispatcher (effect, opcode, index, value, ptr, opt);
}

// --- identity ---------------------------------------------------------------------------------

std::string VstHost::askString (int opcode, int index)
{
    // Zero-filled, so a plug-in that ignores the request yields an empty string. The last byte is
    // forced to zero afterwards, which limits the result to 511 characters even if the plug-in
    // leaves its text unterminated.
    std::vector<char> text (textBufferSize, '\0');
    dispatch (opcode, index, 0, text.data(), 0.0f);
    text.back() = '\0';
    return text.data();
}

std::string VstHost::effectName() { return askString (effGetEffectName); }
std::string VstHost::vendorString() { return askString (effGetVendorString); }
std::string VstHost::productString() { return askString (effGetProductString); }
int VstHost::vendorVersion() { return (int) dispatch (effGetVendorVersion); }

int VstHost::uniqueId() const { return effect != nullptr ? effect->uniqueID : 0; }
int VstHost::version() const { return effect != nullptr ? effect->version : 0; }
VstIntPtr VstHost::flags() const { return effect != nullptr ? effect->flags : 0; }
// True when at least one bit of the mask is set, so pass a single flag for a clear answer.
bool VstHost::hasFlag (int flag) const { return (flags() & flag) != 0; }
int VstHost::numInputs() const { return effect != nullptr ? effect->numInputs : 0; }
int VstHost::numOutputs() const { return effect != nullptr ? effect->numOutputs : 0; }
int VstHost::numPrograms() const { return effect != nullptr ? effect->numPrograms : 0; }
int VstHost::numParams() const { return effect != nullptr ? effect->numParams : 0; }

VstIntPtr VstHost::canDo (const std::string& capability)
{
    // The dispatcher takes a non-const pointer, so the plug-in gets a writable, zero-terminated
    // copy instead of the caller's string.
    std::vector<char> text (capability.begin(), capability.end());
    text.push_back ('\0');
    return dispatch (effCanDo, 0, 0, text.data(), 0.0f);
}

// --- parameters -------------------------------------------------------------------------------

float VstHost::getParameter (int index)
{
    return effect != nullptr ? effect->getParameter (effect, index) : 0.0f;
}

void VstHost::setParameter (int index, float value)
{
    if (effect != nullptr)
        effect->setParameter (effect, index, value);
}

std::string VstHost::parameterName (int index) { return askString (effGetParamName, index); }
std::string VstHost::parameterDisplay (int index) { return askString (effGetParamDisplay, index); }
std::string VstHost::parameterLabel (int index) { return askString (effGetParamLabel, index); }

// --- programs ---------------------------------------------------------------------------------

void VstHost::setProgram (int index) { dispatch (effSetProgram, 0, index); }
int VstHost::getProgram() { return (int) dispatch (effGetProgram); }
std::string VstHost::programName() { return askString (effGetProgramName); }
std::string VstHost::programNameIndexed (int index) { return askString (effGetProgramNameIndexed, index); }

void VstHost::renameProgram (const std::string& name)
{
    std::vector<char> text (name.begin(), name.end());
    text.push_back ('\0');
    dispatch (effSetProgramName, 0, 0, text.data(), 0.0f);
}

// --- chunks -----------------------------------------------------------------------------------

std::vector<unsigned char> VstHost::getChunk (int index)
{
    // The plug-in fills in this pointer and keeps ownership of the memory. The bytes are copied
    // before returning, since a later call may free or reuse them.
    void* data = nullptr;
    const VstIntPtr size = dispatch (effGetChunk, index, 0, &data, 0.0f);

    if (data == nullptr || size <= 0)
        return {};

    const auto* bytes = static_cast<const unsigned char*> (data);
    return std::vector<unsigned char> (bytes, bytes + size);
}

VstIntPtr VstHost::setChunk (int index, const std::vector<unsigned char>& data)
{
    // The plug-in gets its own copy, as from a host that frees its buffer right after the call.
    std::vector<unsigned char> copy (data);
    return dispatch (effSetChunk, index, (VstIntPtr) copy.size(), copy.empty() ? nullptr : copy.data(), 0.0f);
}

// --- processing -------------------------------------------------------------------------------

void VstHost::startProcessing (double rate, int samplesPerBlock)
{
    // VST 2 expects rate and block size to change only while the plug-in is switched off, so a
    // running one is stopped first and switched on again after both are set.
    if (processing)
        stopProcessing();

    // Stored before the calls below, because the plug-in may ask the host for these values while
    // handling them.
    sampleRate = rate;
    blockSize = samplesPerBlock;
    // The rate travels in the float argument, the block size in the integer one.
    dispatch (effSetSampleRate, 0, 0, nullptr, (float) rate);
    dispatch (effSetBlockSize, 0, samplesPerBlock);
    dispatch (effMainsChanged, 0, 1);
    processing = true;
}

void VstHost::stopProcessing()
{
    if (processing)
        dispatch (effMainsChanged, 0, 0);

    processing = false;
}

// Buffers shaped for processBlock: with 2 outputs and 512 samples, two vectors of 512 zeros.
// Inputs are filled with inputValue, and a negative channel count is treated as none. numSamples
// must not be negative, as it is cast to an unsigned size.
AudioChannels VstHost::makeChannels (int numSamples, float inputValue) const
{
    AudioChannels channels;
    channels.inputs.assign ((size_t) std::max (0, numInputs()), std::vector<float> ((size_t) numSamples, inputValue));
    channels.outputs.assign ((size_t) std::max (0, numOutputs()), std::vector<float> ((size_t) numSamples, 0.0f));
    return channels;
}

// Converts the events into the C structures of VST 2. The list holds raw pointers into the storage
// vectors, so these are sized once up front and must not grow while it is in use. Being members,
// they stay valid through the audio call that follows and until the next list is built.
void VstHost::buildEventList (const std::vector<HostMidiEvent>& events)
{
    midiStorage.assign (events.size(), VstMidiEvent {});
    sysexStorage.assign (events.size(), VstMidiSysexEvent {});
    sysexBytes.assign (events.size(), {});

    // VstEvents ends in an open array of event pointers; the storage is pointer-aligned.
    const size_t bytes = sizeof (VstEvents) + events.size() * sizeof (VstEvent*);
    // Rounds up to whole pointer-sized words: with 8-byte words, 57 bytes need (57 + 7) / 8 = 8
    // words, while 56 need 7.
    eventListStorage.assign ((bytes + sizeof (VstIntPtr) - 1) / sizeof (VstIntPtr), 0);
    auto* list = reinterpret_cast<VstEvents*> (eventListStorage.data());
    list->numEvents = (int) events.size();

    for (size_t i = 0; i < events.size(); ++i)
    {
        const HostMidiEvent& source = events[i];

        // A leading 0xf0 selects the system exclusive form, which carries a pointer to data of any
        // length instead of inline bytes.
        if (! source.bytes.empty() && source.bytes.front() == 0xf0)
        {
            sysexBytes[i].assign (source.bytes.begin(), source.bytes.end());
            VstMidiSysexEvent& sysex = sysexStorage[i];
            sysex.type = kVstSysExType;
            sysex.byteSize = (int) sizeof (VstMidiSysexEvent);
            sysex.deltaFrames = source.deltaFrames;
            sysex.dumpBytes = (VstIntPtr) sysexBytes[i].size();
            sysex.sysexDump = sysexBytes[i].data();
            list->events[i] = reinterpret_cast<VstEvent*> (&sysex);
            continue;
        }

        VstMidiEvent& midi = midiStorage[i];
        midi.type = kVstMidiType;
        midi.byteSize = (int) sizeof (VstMidiEvent);
        midi.deltaFrames = source.deltaFrames;
        // At most three bytes are taken, and missing ones stay zero from the reset above: c0 05 is
        // sent as c0 05 00.
        std::copy_n (source.bytes.begin(), std::min<size_t> (source.bytes.size(), 3), midi.midiData);
        list->events[i] = reinterpret_cast<VstEvent*> (&midi);
    }
}

// Runs one block: events first, then audio, because deltaFrames counts samples from the start of
// the audio that follows. The length comes from the first output, so the other channels must be at
// least as long. Without outputs nothing is sent, events included.
void VstHost::processBlock (const std::vector<HostMidiEvent>& events, AudioChannels& channels)
{
    if (effect == nullptr || channels.outputs.empty())
        return;

    const int numSamples = (int) channels.outputs.front().size();

    if (! events.empty())
    {
        buildEventList (events);
        dispatch (effProcessEvents, 0, 0, eventListStorage.data(), 0.0f);
    }

    // Rebuilt for each block, as the caller may pass different buffers every time.
    inputPointers.clear();
    outputPointers.clear();

    for (auto& channel : channels.inputs)
        inputPointers.push_back (channel.data());

    for (auto& channel : channels.outputs)
        outputPointers.push_back (channel.data());

    if (effect->processReplacing != nullptr)
        effect->processReplacing (effect, inputPointers.data(), outputPointers.data(), numSamples);
}

void VstHost::setTransport (const HostTransport& newTransport)
{
    const std::lock_guard<std::mutex> guard (transportLock);
    transport = newTransport;
}

// --- editor -----------------------------------------------------------------------------------

bool VstHost::editorRect (EditorSize& size)
{
    // Stays null if the plug-in gives no answer or none is loaded, which is reported as false. The
    // rectangle belongs to the plug-in, so its numbers are copied out at once.
    ERect* rect = nullptr;
    dispatch (effEditGetRect, 0, 0, &rect, 0.0f);

    if (rect == nullptr)
        return false;

    size.width = rect->right - rect->left;
    size.height = rect->bottom - rect->top;
    return true;
}

bool VstHost::openEditor (void* parentWindow)
{
    return dispatch (effEditOpen, 0, 0, parentWindow, 0.0f) != 0;
}

void VstHost::idleEditor() { dispatch (effEditIdle); }
void VstHost::closeEditor() { dispatch (effEditClose); }

EditorSize VstHost::requestedEditorSize() const
{
    const std::lock_guard<std::mutex> guard (logLock);
    return requestedSize;
}

// --- logs -------------------------------------------------------------------------------------

std::vector<PluginMidiEvent> VstHost::outputEvents() const
{
    // Returns a copy made under the lock, so the caller can walk through it while the plug-in goes
    // on adding events.
    const std::lock_guard<std::mutex> guard (logLock);
    return pluginEvents;
}

void VstHost::clearOutputEvents()
{
    const std::lock_guard<std::mutex> guard (logLock);
    pluginEvents.clear();
}

std::vector<ParameterEdit> VstHost::parameterEdits() const
{
    const std::lock_guard<std::mutex> guard (logLock);
    return edits;
}

void VstHost::clearParameterEdits()
{
    const std::lock_guard<std::mutex> guard (logLock);
    edits.clear();
}

int VstHost::callbackCount (int opcode) const
{
    const std::lock_guard<std::mutex> guard (logLock);
    // Looks up without inserting; an opcode not yet received counts as 0.
    const auto found = callbackCounts.find (opcode);
    return found != callbackCounts.end() ? found->second : 0;
}

// Copies what the plug-in sends, since its pointers need to hold only for the duration of the
// call. Null entries are skipped. An event of another type is still logged, with its time but no
// bytes.
void VstHost::recordEvents (const VstEvents* events)
{
    if (events == nullptr)
        return;

    const std::lock_guard<std::mutex> guard (logLock);

    for (int i = 0; i < events->numEvents; ++i)
    {
        const VstEvent* event = events->events[i];

        if (event == nullptr)
            continue;

        PluginMidiEvent record;
        record.deltaFrames = event->deltaFrames;

        if (event->type == kVstSysExType)
        {
            const auto* sysex = reinterpret_cast<const VstMidiSysexEvent*> (event);
            const auto* bytes = reinterpret_cast<const unsigned char*> (sysex->sysexDump);
            // Set before the data is looked at, so an empty dump is still recognisable as system
            // exclusive.
            record.isSysEx = true;

            if (bytes != nullptr && sysex->dumpBytes > 0)
                record.bytes.assign (bytes, bytes + sysex->dumpBytes);
        }
        else if (event->type == kVstMidiType)
        {
            const auto* midi = reinterpret_cast<const VstMidiEvent*> (event);
            const auto* bytes = reinterpret_cast<const unsigned char*> (midi->midiData);
            // The inline field has a fixed size, so the status byte decides how much of it counts:
            // a program change keeps 2 bytes, a note on 3.
            record.bytes.assign (bytes, bytes + midiMessageLength (bytes[0]));
        }

        pluginEvents.push_back (std::move (record));
    }
}

void VstHost::recordEdit (ParameterEditKind kind, int index, float value)
{
    const std::lock_guard<std::mutex> guard (logLock);
    edits.push_back ({ kind, index, value });
}

// --- the host callback ------------------------------------------------------------------------

VstHost* VstHost::hostFor (AEffect* effect)
{
    // An effect that already carries its host is routed directly, which keeps several loaded
    // plug-ins apart. Otherwise the host now loading is used, and that is null outside load.
    if (effect != nullptr && effect->resvd1 != 0)
        return reinterpret_cast<VstHost*> (effect->resvd1);

    return hostBeingLoaded.load();
}

VstIntPtr VstHost::hostCallback (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    // The version question must be answered even before any host is known: a plug-in that
    // hears 0 refuses to load.
    if (opcode == audioMasterVersion)
        return hostVersion;

    VstHost* host = hostFor (effect);
    return host != nullptr ? host->answer (opcode, index, value, ptr, opt) : 0;
}

VstIntPtr VstHost::answer (int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    {
        // The lock is confined to this block because several cases below take logLock again;
        // std::mutex is not recursive, so holding it on would deadlock.
        const std::lock_guard<std::mutex> guard (logLock);
        ++callbackCounts[opcode];
    }

    switch (opcode)
    {
        case audioMasterAutomate:       recordEdit (ParameterEditKind::automate, index, opt); return 0;
        case audioMasterBeginEdit:      recordEdit (ParameterEditKind::beginEdit, index, 0.0f); return 1;
        case audioMasterEndEdit:        recordEdit (ParameterEditKind::endEdit, index, 0.0f); return 1;
        case audioMasterProcessEvents:  recordEvents (static_cast<const VstEvents*> (ptr)); return 1;
        case audioMasterGetTime:        return answerTime();
        // While the entry point is still running effect is null, and the answer is 0.
        case audioMasterCurrentId:      return effect != nullptr ? effect->uniqueID : 0;
        // The answer is an integer, so a fractional rate loses its decimals.
        case audioMasterGetSampleRate:  return (VstIntPtr) sampleRate.load();
        case audioMasterGetBlockSize:   return blockSize;
        case audioMasterGetVendorString:  return copyString (ptr, "Tolvane");
        case audioMasterGetProductString: return copyString (ptr, "Quorix Test Host");
        case audioMasterGetVendorVersion: return 1;
        case audioMasterCanDo:          return answerCanDo (static_cast<const char*> (ptr));
        case audioMasterSizeWindow:
        {
            const std::lock_guard<std::mutex> guard (logLock);
            // The width arrives in index and the height in value. The request is only noted for
            // requestedEditorSize; no window is resized here.
            requestedSize = { index, (int) value };
            return 1;
        }
        // Depends on whether processing is switched on, not on which thread is asking.
        case audioMasterGetCurrentProcessLevel: return processing ? kVstProcessLevelRealtime : 0;
        default: break;
    }

    // audioMasterIdle, audioMasterUpdateDisplay, audioMasterWantMidi, audioMasterIOChanged and
    // the rest need no answer here; they are only counted.
    return 0;
}

// Fills the time structure from the current transport and returns its address as an integer. The
// structure is a member, so the pointer outlives the call, but the next question overwrites it.
VstIntPtr VstHost::answerTime()
{
    const std::lock_guard<std::mutex> guard (transportLock);
    // Starts from zeros, so nothing is left over from the previous answer.
    timeAnswer = VstTimeInfo {};
    timeAnswer.samplePos = transport.samplePosition;
    timeAnswer.sampleRate = sampleRate.load();
    // Time follows from position: 22050 samples at 44100 per second make 0.5 s, or 5.0e8 ns. The
    // rate must not be zero.
    timeAnswer.nanoSeconds = transport.samplePosition / timeAnswer.sampleRate * 1.0e9;
    timeAnswer.ppqPos = transport.ppqPosition;
    timeAnswer.tempo = transport.tempo;
    timeAnswer.barStartPos = transport.barStartPpq;
    timeAnswer.cycleStartPos = transport.loopStartPpq;
    timeAnswer.cycleEndPos = transport.loopEndPpq;
    timeAnswer.timeSigNumerator = transport.timeSigNumerator;
    timeAnswer.timeSigDenominator = transport.timeSigDenominator;
    timeAnswer.flags = transportFlags (transport);
    return reinterpret_cast<VstIntPtr> (&timeAnswer);
}

VstIntPtr VstHost::answerCanDo (const char* capability) const
{
    if (capability == nullptr)
        return 0;

    for (const char* known : hostCapabilities)
        if (std::strcmp (known, capability) == 0)
            return 1;

    return 0;
}

VstIntPtr VstHost::copyString (void* destination, const char* text) const
{
    if (destination == nullptr)
        return 0;

    // Plug-ins provide 64 bytes here whatever newer headers claim.
    constexpr size_t room = 64;
    // strncpy cuts text beyond 63 characters and pads shorter text with zeros, so the destination
    // must really have all 64 bytes. It adds no terminator when it cuts, hence the next line.
    std::strncpy (static_cast<char*> (destination), text, room - 1);
    static_cast<char*> (destination)[room - 1] = '\0';
    return 1;
}
