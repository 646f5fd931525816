/*
 * Takes its size from the processor once, at construction, and fills itself with plain black.
 */
#include "HeadlessEditor.h"

#include "core/plugin/QuorixAudioProcessor.h"

HeadlessEditor::HeadlessEditor (QuorixAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner)
{
    setSize (owner.editorWidth, owner.editorHeight);
}

void HeadlessEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}
