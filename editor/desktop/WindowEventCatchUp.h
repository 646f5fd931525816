#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps the editor's windows from waiting on input to show what is there. Inside a plug-in the
    framework reads the X server's events only when new data arrives on its connection; events
    that Xlib has already taken in with a reply (the exposure of the editor under a dialog or a
    menu that has just closed, say) would wait there until the next input, and the closed
    window's picture with them. A few times a frame this hands such waiting events to the
    framework's own handler. Nothing happens where there is no X11.

    Message thread only; owned by the editor, runs while the framework's messages run. */
class WindowEventCatchUp : private juce::Timer
{
public:
    WindowEventCatchUp();
    ~WindowEventCatchUp() override;

    /** Hands the events that wait in Xlib's queue to the framework now; how many waited. */
    static int handleWaitingEvents();

    static constexpr int intervalMs = 15;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (WindowEventCatchUp)
};
