#pragma once

#include <juce_core/juce_core.h>

/** HOME pointed at a fresh temporary folder while it lives, so that a controller reads and
    writes its settings and user banks there and never in the user's home. */
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();

private:
    juce::File folder;
    juce::String previous;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};
