#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class QuorixAudioProcessor;

/** The one way from the core to the editor: a new editor window for the processor, owned by the
    caller. The editor defines it; a build of the core alone links a stand-in without a face. */
juce::AudioProcessorEditor* createQuorixEditor (QuorixAudioProcessor& processor);
