#pragma once

#include "SnapshotFolder.h"

#include <functional>

class MainComp;

/** Renders the whole editor window, as the host shows it, at its smallest size, at 700 wide, at
    the opening size of small screens (1012), at its design size and at its largest size, with
    each page and dialog open in turn (bank page,
    write page with the rename box, MIDI setup page, port scan result, sequencer page with the
    keyboard drawer open, a track being edited, zoomed sections, about page, host-program dialog,
    transfer progress), so that what fits and how it looks at each size can be seen. Appends the
    names to index.txt. Each picture comes from a fresh editor on one processor whose settings
    live in a temporary home. Message thread only. */
class EditorSnapshots
{
public:
    explicit EditorSnapshots (const juce::File& outputFolder);

    void renderAll();

    SnapshotFolder output;

    /** The window widths rendered; each height follows from the window's proportions. */
    static const int widths[5];

private:
    struct Scene
    {
        const char* name;
        std::function<void (MainComp&)> open;
    };

    static const std::vector<Scene>& scenes();
};
