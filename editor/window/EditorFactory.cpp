/*
 * Creates the editor for a processor; the caller owns the returned object.
 */
#include "core/plugin/EditorFactory.h"

#include "QuorixAudioProcessorEditor.h"

juce::AudioProcessorEditor* createQuorixEditor (QuorixAudioProcessor& processor)
{
    return new QuorixAudioProcessorEditor (processor);
}
