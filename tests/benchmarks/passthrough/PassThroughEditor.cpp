/*
 * Gives the editor a fixed size of 400 by 240 and paints a dark panel with a centred white title.
 */
#include "PassThroughEditor.h"

PassThroughEditor::PassThroughEditor (juce::AudioProcessor& owner)
    : juce::AudioProcessorEditor (owner)
{
    setSize (400, 240);
}

void PassThroughEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff303438));
    g.setColour (juce::Colours::white);
    g.setFont (18.0f);
    g.drawText ("Pass-Through Reference", getLocalBounds(), juce::Justification::centred);
}
