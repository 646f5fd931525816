#pragma once

#include "SnapshotFolder.h"

/** Renders the bank page (a bank listed, a category listed) and the write page (with and
    without its rename box) at the editor's zooms 1 and 1.2 into PNG files; appends their names
    to index.txt. The controller it needs keeps its settings and user banks in a temporary home,
    never in the user's. Message thread only. */
class BankSnapshots
{
public:
    explicit BankSnapshots (const juce::File& outputFolder);

    void renderAll();

    SnapshotFolder output;

private:
    void renderPages();
};
