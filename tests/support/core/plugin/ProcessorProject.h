#pragma once

#include "tests/support/plugin/HostProject.h"

#include <juce_core/juce_core.h>

class QuorixAudioProcessor;

/** What a host keeps of the processor in its project, taken from the processor directly and
    handed back in the orders of HostProject. */
class ProcessorProject
{
public:
    /** Names `program`, then moves every host parameter to a fixed pattern: edits that no host
        program holds. */
    static void editWithoutStoring (QuorixAudioProcessor& processor, int program);

    /** The bank chunk and the program chunk, with `program` as the program number a host keeps. */
    static ProcessorProject save (QuorixAudioProcessor& processor, int program);

    /** Hands the project back in `order`. */
    void restoreInto (QuorixAudioProcessor& processor, HostProject::Order order) const;

    int program = 0;
    juce::MemoryBlock bankChunk, programChunk;
};
