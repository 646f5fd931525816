#include "QuorixAudioProcessor.h"

#include "EditorFactory.h"
#include "QuorixParameter.h"
#include "core/ports/MIDI_OUT_Control.h"

#include <cmath>

namespace
{
constexpr int bankChunkSize = 15 + 10 + Bank_Program::bankSize;
constexpr int programChunkSize = 19 + 10 + Bank_Program::recordSize;
constexpr int clockBufferBytes = 2048;
// The framework's adapter collects the host's events for a block in the buffer it hands to
// processBlock and grows it whenever a block brings more than ever before, on the audio thread.
// Grown once to this, it holds a dense block of host MIDI and what goes back to the host.
constexpr size_t hostBufferBytes = 16384;
}

QuorixAudioProcessor::QuorixAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    clockBuffer.ensureSize (clockBufferBytes);

    for (int i = 0; i < numHostParameters; ++i)
        addParameter (new QuorixParameter (*this, i));

    state.relays.parameterRelay->addChangeListener (this);
    state.relays.gestureBeginRelay->addChangeListener (this);
    state.relays.gestureEndRelay->addChangeListener (this);

    lastPosition = stoppedPosition();
    setLatencySamples (0);
}

QuorixAudioProcessor::~QuorixAudioProcessor()
{
    state.relays.parameterRelay->removeChangeListener (this);
    state.relays.gestureBeginRelay->removeChangeListener (this);
    state.relays.gestureEndRelay->removeChangeListener (this);
}

const juce::String QuorixAudioProcessor::getName() const
{
    return "Mopho VST";
}

bool QuorixAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

juce::AudioPlayHead::CurrentPositionInfo QuorixAudioProcessor::stoppedPosition()
{
    juce::AudioPlayHead::CurrentPositionInfo position;
    position.resetToDefault();
    position.bpm = 120.0;
    position.timeSigNumerator = 4;
    position.timeSigDenominator = 4;
    return position;
}

//==================================================================================================
namespace
{
// Hosts report rates such as 44100.7; the rate table and the delays go by whole hertz. A rate
// no int can hold is no rate at all.
int wholeHertz (double rate)
{
    return rate >= 0.0 && rate < (double) std::numeric_limits<int>::max() ? (int) rate : 0;
}
}

void QuorixAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    setSampleRateIndex (wholeHertz (sampleRate));
    state.ports.blockSize = samplesPerBlock;
    setLatencySamples (0);

    {
        const juce::ScopedLock sl (clockLock);
        clockGen.enabled = state.ports.clockSend;
    }

    state.hostRouting.hostMidi.clear();
}

void QuorixAudioProcessor::releaseResources()
{
    {
        const juce::ScopedLock sl (clockLock);
        clockGen.enabled = state.ports.clockSend;
    }

    state.hostRouting.hostMidi.clear();
}

void QuorixAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int numSamples = buffer.getNumSamples();
    const int rate = wholeHertz (getSampleRate());
    midi.ensureSize (hostBufferBytes);   // allocates in the first block only

    if ((int) state.ports.sampleRate.load() != rate)
        setSampleRateIndex (rate);

    state.ports.blockSize = numSamples;

    runClock (numSamples);

    // The clock lock is released above; the routing takes the controller's lock on its own, so the
    // two are never held together.
    state.hostRouting.processHostMidi (midi, numSamples, rate);

    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    readPlayHead();
}

void QuorixAudioProcessor::runClock (int numSamples)
{
    const juce::ScopedLock sl (clockLock);
    auto* output = state.ports.midiOut.get();

    if (output == nullptr || ! output->isOpen)
        return;

    const double rate = state.ports.sampleRate.load();
    clockGen.process (lastPosition, &clockBuffer, numSamples, rate);

    if (clockBuffer.isEmpty())
        return;

    const bool send = state.ports.clockSend;
    clockGen.enabled = send;

    if (send)
        output->sendDelayed (clockBuffer, state.ports.currentDelayMs(), rate);

    clockBuffer.clear();
}

void QuorixAudioProcessor::readPlayHead()
{
    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            auto info = stoppedPosition();
            info.bpm = position->getBpm().orFallback (info.bpm);
            info.ppqPosition = position->getPpqPosition().orFallback (0.0);
            info.isPlaying = position->getIsPlaying();
            info.isRecording = position->getIsRecording();
            info.isLooping = position->getIsLooping();

            if (const auto loop = position->getLoopPoints())
            {
                info.ppqLoopStart = loop->ppqStart;
                info.ppqLoopEnd = loop->ppqEnd;
            }

            if (const auto sig = position->getTimeSignature())
            {
                info.timeSigNumerator = sig->numerator;
                info.timeSigDenominator = sig->denominator;
            }

            info.timeInSamples = position->getTimeInSamples().orFallback (0);
            info.timeInSeconds = position->getTimeInSeconds().orFallback (0.0);
            info.ppqPositionOfLastBarStart = position->getPpqPositionOfLastBarStart().orFallback (0.0);
            lastPosition = info;
            return;
        }
    }

    lastPosition = stoppedPosition();
}

//==================================================================================================
juce::AudioProcessorEditor* QuorixAudioProcessor::createEditor()
{
    if (editorWidth == 0)
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        const auto size = editorSizeForDisplayWidth (display != nullptr ? display->totalArea.getWidth() : 1191);
        editorWidth = size.getWidth();
        editorHeight = size.getHeight();
    }

    return createQuorixEditor (*this);
}

void QuorixAudioProcessor::endOpenGestures()
{
    // The synthesizer's gestures are not the editor's: they end a second after its last value,
    // as ever, so the values it still sends meanwhile stay inside a gesture.
    const auto heldBySynth = [this] (int index) { return state.relays.synthGestures.isOpen (index); };

    for (const int index : hostGestures.endAllBut (heldBySynth))
        if (auto* param = hostParameter (index))
            param->endChangeGesture();
}

juce::Rectangle<int> QuorixAudioProcessor::editorSizeForDisplayWidth (int displayWidth)
{
    return displayWidth >= 1191 ? juce::Rectangle<int> (1191, 700) : juce::Rectangle<int> (1012, 595);
}

//==================================================================================================
float QuorixAudioProcessor::limitedHostValue (float value)
{
    // Written so that NaN fails the first test and lands on 0; -0.0 becomes a plain 0.
    if (! (value > 0.0f))
        return 0.0f;

    return value < 1.0f ? value : 1.0f;
}

int QuorixAudioProcessor::byteForHostValue (int maximum, float value)
{
    // Single precision and the default rounding mode (ties to even), as hosts have always seen it.
    // The value is limited first: a product beyond the slot's range would reach the synthesizer,
    // and one beyond an int's is undefined.
    return (int) std::nearbyint ((float) maximum * limitedHostValue (value));
}

float QuorixAudioProcessor::parameterValue (int index) const
{
    if (! juce::isPositiveAndBelow (index, numHostParameters))
        return 0.0f;

    const int top = state.tables.maximum[index];

    if (top <= 0)
        return 0.0f;

    // Programs from the synthesizer, files and chunks may hold a byte above the slot's maximum.
    // The host is shown the top of the range; the byte itself stays as it is until the parameter
    // is set.
    return juce::jmin (1.0f, (float) state.bankSet.workingBank->getEditBufferByte (index) / (float) top);
}

void QuorixAudioProcessor::setParameterValue (int index, float value)
{
    if (! juce::isPositiveAndBelow (index, numHostParameters))
        return;

    // NaN and the infinities name no place in the range: a lane that holds one changes nothing.
    if (! std::isfinite (value))
        return;

    const int top = state.tables.maximum[index];
    const int n = byteForHostValue (top, value);

    // A byte above the maximum reads as 1 to the host, and a 1 coming back is no change: the
    // synthesizer's own value, or a program's, is kept rather than cut to the maximum.
    if (n != juce::jmin (state.bankSet.workingBank->getEditBufferByte (index), juce::jmax (0, top)))
        state.setParameterFromHost (index, n);
}

juce::String QuorixAudioProcessor::parameterName (int index) const
{
    return juce::isPositiveAndBelow (index, numHostParameters) ? ParDes::parameterName (index) : juce::String();
}

juce::String QuorixAudioProcessor::parameterText (int index, float value) const
{
    if (! juce::isPositiveAndBelow (index, numHostParameters))
        return {};

    return ParDes::valueText (state.tables.displayCode[index], byteForHostValue (state.tables.maximum[index], value));
}

juce::String QuorixAudioProcessor::currentParameterText (int index) const
{
    if (! juce::isPositiveAndBelow (index, numHostParameters))
        return {};

    // From the byte, not from the host value: a byte above the maximum keeps its own text.
    return ParDes::valueText (state.tables.displayCode[index], state.bankSet.workingBank->getEditBufferByte (index));
}

juce::AudioProcessorParameter* QuorixAudioProcessor::hostParameter (int index) const
{
    return getParameters()[index];
}

void QuorixAudioProcessor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == state.relays.parameterRelay.get())
    {
        auto& relay = *state.relays.parameterRelay;
        const auto values = relay.values;
        const auto indices = relay.indices;
        relay.values.clearQuick();
        relay.indices.clearQuick();

        // A value from the synthesizer above the slot's maximum would reach the host's automation
        // above 1.
        for (int i = 0; i < values.size(); ++i)
            if (auto* param = hostParameter (indices[i]))
                param->setValueNotifyingHost (limitedHostValue (values[i]));
    }
    else if (source == state.relays.gestureBeginRelay.get())
    {
        const auto begun = state.relays.gestureBeginRelay->gestureBegin;
        state.relays.gestureBeginRelay->gestureBegin.clearQuick();

        for (const int index : begun)
            if (auto* param = hostParameter (index))
                if (hostGestures.begin (index))
                    param->beginChangeGesture();
    }
    else if (source == state.relays.gestureEndRelay.get())
    {
        const auto ended = state.relays.gestureEndRelay->gestureEnd;
        state.relays.gestureEndRelay->gestureEnd.clearQuick();

        for (const int index : ended)
            if (auto* param = hostParameter (index))
                if (hostGestures.end (index))
                    param->endChangeGesture();
    }
}

//==================================================================================================
int QuorixAudioProcessor::getCurrentProgram()
{
    return state.bankSet.currentProgram;
}

void QuorixAudioProcessor::setCurrentProgram (int index)
{
    if (! juce::isPositiveAndBelow (index, numHostPrograms))
        return;

    // A bank chunk taken meanwhile must put the edit buffer in the place of its own program.
    const juce::ScopedLock sl (stateChunkLock);
    state.bankSet.currentProgram = index;
    followHostProgram();
}

void QuorixAudioProcessor::followHostProgram()
{
    // While the host-slot dialog is open the edit buffer is what the user is about to store: the
    // dialog follows the host's program instead.
    if (state.editorPrefs.hostSlotDialogOpen)
    {
        {
            const juce::ScopedLock sl (getCallbackLock());
            state.relays.pendingHostNotices.add ((juce::uint8) hostSlotNotice);
        }

        sendChangeMessage();
        return;
    }

    state.loadHostProgram();
}

const juce::String QuorixAudioProcessor::getProgramName (int index)
{
    return state.bankSet.workingBank->getProgramName (index);
}

void QuorixAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    if (state.editorPrefs.hostSlotDialogOpen || ! juce::isPositiveAndBelow (index, numHostPrograms))
        return;

    const juce::ScopedLock sl (stateChunkLock);
    state.bankSet.workingBank->setProgramName (index, newName);
    state.bankSet.currentProgram = index;
    state.loadHostProgram();
}

//==================================================================================================
bool QuorixAudioProcessor::chunkHasTag (const void* data, int sizeInBytes, const juce::String& tag, int minimumSize)
{
    if (data == nullptr || sizeInBytes < minimumSize)
        return false;

    return std::memcmp (data, tag.toRawUTF8(), (size_t) tag.length()) == 0;
}

void QuorixAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock sl (stateChunkLock);

    // Hosts save only this chunk and the program number, so it carries the edits not yet stored
    // in a host program. It is taken for every save, autosave and undo step, so it leaves the
    // programs alone: selecting the program again still brings back its stored sound.
    const auto bank = state.bankSet.workingBank->getBankDataWithEditBuffer (state.bankSet.currentProgram);

    destData.append (bankChunkTag().toRawUTF8(), (size_t) bankChunkTag().length());
    destData.append (chunkVersionText().toRawUTF8(), (size_t) chunkVersionText().length());
    destData.append (bank.getRawDataPointer(), (size_t) bank.size());
}

void QuorixAudioProcessor::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock sl (stateChunkLock);
    const auto record = state.bankSet.workingBank->storeEditBuffer (state.bankSet.currentProgram);
    destData.append (programChunkTag().toRawUTF8(), (size_t) programChunkTag().length());
    destData.append (chunkVersionText().toRawUTF8(), (size_t) chunkVersionText().length());
    destData.append (record.getData(), record.getSize());
}

void QuorixAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! chunkHasTag (data, sizeInBytes, bankChunkTag(), bankChunkSize))
        return;

    const juce::ScopedLock sl (stateChunkLock);
    state.bankSet.workingBank->setBankData (static_cast<const juce::uint8*> (data) + 25);

    // Hosts select the saved program before or after handing back this chunk, or not at all:
    // reloading here brings the saved sound back in every order.
    followHostProgram();
}

void QuorixAudioProcessor::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    if (! chunkHasTag (data, sizeInBytes, programChunkTag(), programChunkSize))
        return;

    const juce::ScopedLock sl (stateChunkLock);
    const auto* bytes = static_cast<const juce::uint8*> (data) + 29;
    state.bankSet.workingBank->setProgramAndEditBuffer (state.bankSet.currentProgram,
                                                juce::Array<juce::uint8> (bytes, Bank_Program::recordSize));
    state.loadHostProgram();
}

//==================================================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuorixAudioProcessor();
}
