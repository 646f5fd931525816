#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An empty white component that exists only while embedded program data is being read. */
class BankFolder : public juce::Component
{
public:
    BankFolder();
    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BankFolder)
};
