#pragma once

#include <string>
#include <vector>

/** The host-side X11 window that a plug-in editor is embedded into. Linux only. */
class X11EditorWindow
{
public:
    /** Must run before anything in the process touches Xlib (the plug-in opens its own
        connection from its threads): enables Xlib's locking and installs an error handler
        that ignores errors, as real hosts do. Safe to call more than once. */
    static void prepareXlib();

    /** True when $DISPLAY names a display that can be opened. */
    static bool displayAvailable();

    /** The width of the default screen in pixels, 0 without a display. */
    static int screenWidth();

    X11EditorWindow() = default;
    ~X11EditorWindow();

    X11EditorWindow (const X11EditorWindow&) = delete;
    X11EditorWindow& operator= (const X11EditorWindow&) = delete;

    /** Opens the display and maps a top-level window of the given size. */
    bool create (int width, int height, const std::string& title);
    void destroy();

    /** The window id, to hand to effEditOpen. */
    unsigned long windowId() const { return window; }
    void* nativeHandle() const;

    void resize (int width, int height);
    /** Moves the window's top left corner to (x, y) on the screen (a window manager may place
        its frame there instead). */
    void moveTo (int x, int y);
    /** Handles the events queued for this window's connection and flushes it. */
    void pumpEvents();

    /** Gives this window the input focus, as a host's window has it while the user works in it. */
    void takeFocus();

    /** The keys (X keysyms) pressed while this window had them, in order, as pumpEvents found
        them: what the host would have acted on. */
    const std::vector<unsigned long>& keysReceived() const { return keys; }

    /** How many windows are embedded directly in this one. */
    int childCount() const;

    /** Resizes the editor's own window embedded in this one, as a host does that sizes its
        plug-in view; false when there is none. */
    bool resizeEmbedded (int width, int height);

    /** The size of the editor's window embedded in this one, 0 x 0 when there is none. */
    void embeddedSize (int& width, int& height) const;

    /** The window's contents as a PNG file (through xwd and ImageMagick's convert). */
    bool saveScreenshot (const std::string& pngPath) const;

private:
    unsigned long firstChild() const;
    std::vector<unsigned long> childWindows() const;

    void* display = nullptr;
    unsigned long window = 0;
    std::vector<unsigned long> keys;
};
