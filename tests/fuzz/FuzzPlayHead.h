#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "FuzzInput.h"

/** A host transport whose every field comes from the fuzzer's input: any tempo, position and
    loop a host could report, not-a-number and infinity included, or no position at all. */
class FuzzPlayHead : public juce::AudioPlayHead
{
public:
    /** Takes the next block's transport from the input. */
    void readFrom (FuzzInput& input);

    juce::Optional<PositionInfo> getPosition() const override;

private:
    static double takeDouble (FuzzInput& input);

    bool answers = true;
    PositionInfo position;
};
