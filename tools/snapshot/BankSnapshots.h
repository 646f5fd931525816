#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Renders the bank page (a bank listed, a category listed) and the write page (with and
    without its rename box) at the editor's zooms 1 and 1.2 into PNG files; appends their names
    to index.txt. The controller it needs keeps its settings and user banks in a temporary home,
    never in the user's. Message thread only. */
class BankSnapshots
{
public:
    explicit BankSnapshots (const juce::File& outputFolder);

    void renderAll();

    int written = 0;
    int failed = 0;

private:
    void renderPages();
    void save (juce::Component& component, const juce::String& name);

    juce::File folder;
    juce::StringArray names;
};
