#pragma once

#include "SnapshotFolder.h"

/** Renders the synthesizer panel with the controller's edit buffer at the editor's zooms 1, 0.38
    and 1.2, the zoom panel showing a few sections, and the sequencer page in both its layouts,
    into PNG files; appends their names to the index.txt that ControlSnapshots wrote. The
    controller it needs keeps its settings and user banks in a temporary home, never in the
    user's. Message thread only. */
class PanelSnapshots
{
public:
    explicit PanelSnapshots (const juce::File& outputFolder);

    void renderAll();

    SnapshotFolder output;
};
