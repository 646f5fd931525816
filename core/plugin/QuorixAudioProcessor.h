#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "core/controller/MidiCntrState.h"
#include "core/host/GesturePairing.h"
#include "core/ports/MidiClockGen.h"

/** The plug-in as the host drives it. Owns the controller, so the controller lives exactly as
    long as the plug-in instance; the editor comes and goes. Audio passes through unchanged. */
class QuorixAudioProcessor : public juce::AudioProcessor,
                             public juce::ChangeBroadcaster,
                             public juce::ChangeListener
{
public:
    static constexpr int numHostParameters = 185;
    static constexpr int numHostPrograms = 128;
    static constexpr int hostSlotNotice = 180;

    QuorixAudioProcessor();
    ~QuorixAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** The controller's sample rate and the index of its delay; `rate` in whole hertz. */
    void setSampleRateIndex (int rate) { state.ports.setSampleRateIndex (rate); }
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    /** Ends for the host the gestures the editor left open. The editor calls it as it closes:
        closed in the middle of a drag, it never sends the end of the drag's gesture, and the host
        would wait for it. Gestures the synthesizer's knobs hold stay open until they end on
        their own. Message thread. */
    void endOpenGestures();

    // The framework's parameter and channel questions under their old names. The host reaches
    // the parameters through the parameter objects (the adapter uses them because there are as
    // many as getNumParameters says); these answer the same from the same code, so whichever
    // way a host or the framework asks, it hears one thing.
    int getNumParameters() override { return numHostParameters; }
    const juce::String getParameterName (int index) override { return parameterName (index); }
    float getParameter (int index) override { return parameterValue (index); }
    const juce::String getParameterText (int index) override { return currentParameterText (index); }
    /** As the host's automation through the parameter object: stored, sent to the synthesizer,
        posted; nothing goes back to the host. Any thread. */
    void setParameter (int index, float value) override { setParameterValue (index, value); }
    bool isParameterAutomatable (int) const override { return true; }
    bool isMetaParameter (int) const override { return false; }
    bool silenceInProducesSilenceOut() const override { return false; }
    const juce::String getInputChannelName (int channelIndex) const override { return channelName (channelIndex); }
    const juce::String getOutputChannelName (int channelIndex) const override { return channelName (channelIndex); }
    bool isInputChannelStereoPair (int) const override { return true; }
    bool isOutputChannelStereoPair (int) const override { return true; }
    // The overloads with a length limit stay as the framework answers them: from the parameter
    // objects, which take the same names and texts.
    using juce::AudioProcessor::getParameterName;
    using juce::AudioProcessor::getParameterText;

    int getNumPrograms() override { return numHostPrograms; }
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;

    /** Drains the controller's three relays to the host (message thread). */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // The host parameters, answered from the edit buffer and the controller's tables.
    float parameterValue (int index) const;
    void setParameterValue (int index, float value);
    juce::String parameterName (int index) const;
    juce::String parameterText (int index, float value) const;
    /** The value text of the edit-buffer byte itself, also when it lies above the maximum. */
    juce::String currentParameterText (int index) const;

    /** A host value limited to 0..1; NaN counts as 0. */
    static float limitedHostValue (float value);
    /** The byte a host value stands for: maximum x the limited value in single precision, ties
        to even; never outside 0..maximum. */
    static int byteForHostValue (int maximum, float value);

    /** The editor size rule for a main display of the given width. */
    static juce::Rectangle<int> editorSizeForDisplayWidth (int displayWidth);

    static juce::String bankChunkTag() { return "ZurodIvuvinBank"; }
    static juce::String programChunkTag() { return "ZurodIvuvinSettings"; }
    static juce::String chunkVersionText() { return "Version100"; }

    juce::AudioPlayHead::CurrentPositionInfo lastPosition;
    int editorWidth = 0;
    int editorHeight = 0;
    MidiCntrState state;
    /** What the host has seen of the gestures: it sees them paired. */
    GesturePairing hostGestures { MidiCntrState::parameterSlots };
    MidiClockGen clockGen;
    juce::MidiBuffer clockBuffer;
    juce::CriticalSection clockLock;

private:
    /** Hosts take and hand back chunks on any threads at once: each of the four chunk operations
        and each change of the host's program runs whole, reload of the edit buffer and event
        included, before another begins. Never taken on the audio thread. */
    juce::CriticalSection stateChunkLock;

    static juce::AudioPlayHead::CurrentPositionInfo stoppedPosition();
    void runClock (int numSamples);
    void readPlayHead();
    /** The edit buffer follows the host's current program, or the host-slot dialog does. */
    void followHostProgram();
    static bool chunkHasTag (const void* data, int sizeInBytes, const juce::String& tag, int minimumSize);
    juce::AudioProcessorParameter* hostParameter (int index) const;
    /** A channel's name as the host is told it: its number from 1. */
    static juce::String channelName (int channelIndex) { return juce::String (channelIndex + 1); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorixAudioProcessor)
};
