/*
 * Gives a component a fixed size and fills it with white.
 */
#include "BankFolder.h"

BankFolder::BankFolder()
{
    setSize (600, 400);
}

void BankFolder::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}
