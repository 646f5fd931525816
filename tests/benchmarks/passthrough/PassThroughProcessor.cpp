/*
 * Sets up a stereo processor with eight float parameters, leaves the samples of a block untouched
 * while emptying its MIDI buffer, and hands the host a new editor on request.
 */
#include "PassThroughProcessor.h"

#include "PassThroughEditor.h"

PassThroughProcessor::PassThroughProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    for (int i = 0; i < parameterCount; ++i)
    {
        const auto name = "Level " + juce::String (i + 1);
        // The ID is the name without its space, so "Level 1" gets the ID "Level1". The processor
        // takes ownership of the parameter.
        addParameter (new juce::AudioParameterFloat (juce::ParameterID (name.removeCharacters (" "), 1), name, 0.0f, 1.0f, 0.5f));
    }
}

// Both main buses must be stereo, so a mono or disabled main bus is refused.
bool PassThroughProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void PassThroughProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    // The audio is left as it came; the host's MIDI is taken and nothing goes back.
    midi.clear();
}

juce::AudioProcessorEditor* PassThroughProcessor::createEditor()
{
    return new PassThroughEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PassThroughProcessor();
}
