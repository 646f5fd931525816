#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Drives a component through the framework's whole mouse dispatch: the component is put on the
    desktop, and presses, drags and releases enter at its window, from where the framework finds
    the child under the pointer, tracks enter and exit, and calls its handlers.

    The events come from a pen. For a mouse the framework's buttons would ask the server where the
    real pointer is, and moving it there makes the server report it with no button held, which
    the framework takes for a release. A pen is judged by its events' own positions, and the
    server's reports of the real pointer go to the mouse, not to it. Needs a display (Xvfb). */
class PeerMouse
{
public:
    explicit PeerMouse (juce::Component& window);
    ~PeerMouse();

    /** False when there is no display to open a window on. */
    bool isAvailable() const { return peer != nullptr; }

    void press (float x, float y);
    void drag (float x, float y);
    void release (float x, float y);

private:
    void send (float x, float y, juce::ModifierKeys modifiers);

    juce::Component& component;
    juce::ComponentPeer* peer = nullptr;
    juce::int64 time = 1000;
};
