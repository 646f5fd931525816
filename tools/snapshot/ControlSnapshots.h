#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Renders the controls of the editor's control kit, each in its states and, where a control
    scales with the editor, at the zooms 1, 0.38 and 1.2, into PNG files on the panel's box
    colour. Every file written is listed in index.txt. Message thread only. */
class ControlSnapshots
{
public:
    explicit ControlSnapshots (const juce::File& outputFolder);

    void renderAll();

    int written = 0;
    int failed = 0;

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

    /** The component drawn on the box colour, saved as name.png. */
    void save (juce::Component& component, const juce::String& name);
    void saveImage (const juce::Image& image, const juce::String& name);

    static juce::Image onBackground (const juce::Image& snapshot);
    static juce::String scaleSuffix (float scale);
    static juce::MouseEvent leftButtonEvent (juce::Component& target, juce::Point<float> position,
                                             juce::Point<float> pressPosition);

    juce::File folder;
    juce::StringArray names;
};
