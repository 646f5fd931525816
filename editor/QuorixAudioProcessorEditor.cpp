/*
 * Paints a plain backdrop and carries the window size from one window to the next: resized writes
 * it to the processor and the constructor reads it back.
 */
#include "QuorixAudioProcessorEditor.h"

#include "QuorixAudioProcessor.h"

QuorixAudioProcessorEditor::QuorixAudioProcessorEditor (QuorixAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner), processor (owner)
{
    setSize (processor.editorWidth, processor.editorHeight);
}

QuorixAudioProcessorEditor::~QuorixAudioProcessorEditor() = default;

void QuorixAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202020));
}

void QuorixAudioProcessorEditor::resized()
{
    processor.editorWidth = getWidth();
    processor.editorHeight = getHeight();
}
