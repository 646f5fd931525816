#pragma once

#include "SnapshotFolder.h"

/** Renders the keyboard drawer at the editor's zooms 1, 0.38 and 1.2 (keys up, keys held from the
    screen and keys shown from received notes, the velocity bar, both wheels moved), and its parts
    on their own: the velocity bar at its ends and with the keyboard controller's text, the
    wheels at their ends; appends their names to index.txt. The controller it needs keeps its
    settings in a temporary home. Message thread only. */
class KeyboardSnapshots
{
public:
    explicit KeyboardSnapshots (const juce::File& outputFolder);

    void renderAll();

    SnapshotFolder output;

private:
    void renderDrawers();
    void renderParts();
};
