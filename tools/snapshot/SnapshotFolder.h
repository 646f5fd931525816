#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The folder the pictures go to: each one saved as a PNG file on a background colour, counted
    as written or failed, and listed in index.txt when the index is written. Message thread
    only. */
class SnapshotFolder
{
public:
    SnapshotFolder (const juce::File& outputFolder, juce::Colour backgroundColour);

    /** The component drawn on the background colour, saved as name.png; a component with no
        size fails. */
    void save (juce::Component& component, const juce::String& name);

    /** A picture made elsewhere, saved as it is as name.png. */
    void saveImage (const juce::Image& image, const juce::String& name);

    /** Starts index.txt afresh with the files saved so far. */
    void replaceIndex();

    /** Adds the files saved so far to the end of index.txt. */
    void appendToIndex();

    /** The file-name suffix that tells the zooms apart: "_s1.20" for 1.2. */
    static juce::String scaleSuffix (float scale);

    int written = 0;
    int failed = 0;

private:
    juce::File folder;
    juce::Colour background;
    juce::StringArray names;
};
