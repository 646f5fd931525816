#pragma once

#include <juce_graphics/juce_graphics.h>

class VstHost;
class X11EditorWindow;

/** What a plug-in editor embedded in a host window shows on the X server (Linux only).

    Every test process draws on the same display and, without a window manager, every window
    opens at its top left corner: a capture made while another window covers this one shows
    that window, unless the server keeps this one's contents; one made before the editor has
    repainted shows something older. Callers look again until what they see is clear. */
class EditorScreen
{
public:
    /** Asks the server to keep the window's contents while other windows cover it, so that a
        capture shows this window and not what lies on top. Call it before the editor opens. */
    static void keepContentsWhenCovered (unsigned long windowId);

    /** The window's pixels, read from the server after raising it; a null image when the window
        could not be read. */
    static juce::Image capture (unsigned long windowId, int width, int height);

    /** True when the command bar shows its own grey between the WRITE button and the channel
        label: no page dims it (the about page does). */
    static bool commandBarUndimmed (const juce::Image& screenshot);

    /** The editor below its command bar once two captures in a row agree and nothing dims the
        bar, idling the editor meanwhile; a null image when that never happened within
        `limitMs`. */
    static juce::Image settledPanels (VstHost& host, X11EditorWindow& window, int width, int height, int limitMs = 20000);

    /** Lets the editor run: idle calls and the window's events, `rounds` times 10 ms. */
    static void idle (VstHost& host, X11EditorWindow& window, int rounds);

    static bool samePixels (const juce::Image& a, const juce::Image& b);

    static constexpr int commandBarHeight = 23;
};
