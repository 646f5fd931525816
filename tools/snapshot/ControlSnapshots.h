#pragma once

#include "SnapshotFolder.h"

/** Renders the controls of the editor's control kit, each in its states and, where a control
    scales with the editor, at the zooms 1, 0.38 and 1.2, into PNG files on the panel's box
    colour. Every file written is listed in index.txt. Message thread only. */
class ControlSnapshots
{
public:
    explicit ControlSnapshots (const juce::File& outputFolder);

    void renderAll();

    SnapshotFolder output;

private:
    void renderButtons();
    void renderCheckBoxes();
    void renderLabels();
    void renderLeds();
    void renderParameterControls();
    void renderEnvelopes();
    void renderDisplays();

    void renderParameterControl (int style, int minValue, int maxValue, int displayCode,
                                 int value, const juce::String& label, int width, int height,
                                 const juce::String& name);

    static juce::MouseEvent leftButtonEvent (juce::Component& target, juce::Point<float> position,
                                             juce::Point<float> pressPosition);
};
