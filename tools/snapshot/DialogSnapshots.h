#pragma once

#include "SnapshotFolder.h"

/** Renders the MIDI setup page with its latency panel, the latency slider in its states, the
    port scan's result pages and the small dialogs (about box, host-program dialog, progress
    overlay) for a 1191 x 700 editor into PNG files; appends their names to the index.txt that
    ControlSnapshots wrote. The controller the scan page needs keeps its files in a temporary
    home, and the scan itself never runs, so no MIDI device is touched. Message thread only. */
class DialogSnapshots
{
public:
    explicit DialogSnapshots (const juce::File& outputFolder);

    void renderAll();

    SnapshotFolder output;

private:
    void renderSetupPage();
    void renderSlider();
    void renderScanPages();
    void renderSmallDialogs();
};
