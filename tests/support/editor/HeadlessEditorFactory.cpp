#include "core/plugin/EditorFactory.h"

#include "HeadlessEditor.h"

// Linked instead of the editor's definition when the core is built alone (QUORIX_CORE_ONLY).
juce::AudioProcessorEditor* createQuorixEditor (QuorixAudioProcessor& processor)
{
    return new HeadlessEditor (processor);
}
