#pragma once

#include "core/plugin/QuorixAudioProcessor.h"
#include "editor/window/QuorixAudioProcessorEditor.h"
#include "tests/support/editor/PeerMouse.h"

#include <memory>

/** A processor with its real editor open on the desktop at the design's size, past the first
    opening's about page, and a mouse that enters at the editor's window. Fixtures that press on
    the window derive from it. */
class EditorWindowRig
{
public:
    /** Whether the desktop has a display to open the window on. */
    static bool hasDisplay();

    /** Opens the editor in a temporary home. */
    void open();

    /** Lets go of the mouse, then the editor, then the processor. */
    void close();

    std::unique_ptr<QuorixAudioProcessor> processor;
    std::unique_ptr<QuorixAudioProcessorEditor> editor;
    std::unique_ptr<PeerMouse> mouse;
};
