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

    /** Where the host keeps the input focus while the user works in its window: on the window
        itself, or on a 1 x 1 window beside the editor's, as GTK hosts do (a focus window that
        is a child of the top-level window, a sibling of the window the editor is embedded in,
        which takes no keys). In that mode the host moves the focus on to its focus window
        whenever its top-level window gets it (from a window manager, say). */
    enum class FocusKeeping
    {
        onWindow,
        besideEditor
    };

    X11EditorWindow() = default;
    ~X11EditorWindow();

    X11EditorWindow (const X11EditorWindow&) = delete;
    X11EditorWindow& operator= (const X11EditorWindow&) = delete;

    /** Opens the display and maps a top-level window of the given size. */
    bool create (int width, int height, const std::string& title, FocusKeeping keeping = FocusKeeping::onWindow);
    void destroy();

    /** The top-level window's id. */
    unsigned long windowId() const { return window; }
    /** The window the editor is embedded in, to hand to effEditOpen: the top-level window, or
        with the focus kept beside the editor a child of it that fills it. */
    unsigned long editorParent() const { return wrapper != 0 ? wrapper : window; }
    /** The window that holds the host's input focus while the user works in it. */
    unsigned long focusWindow() const { return focusProxy != 0 ? focusProxy : window; }
    void* nativeHandle() const;

    void resize (int width, int height);
    /** Moves the window's top left corner to (x, y) on the screen (a window manager may place
        its frame there instead). */
    void moveTo (int x, int y);
    /** Hides (unmaps) or shows (maps) the window with the editor in it, as a host does that
        hides its plug-in window without closing the editor. */
    void setShown (bool shown);

    /** Handles the events queued for this window's connection and flushes it. */
    void pumpEvents();

    /** Gives this window (its focus window) the input focus, as a host's window has it while the
        user works in it. */
    void takeFocus();

    /** The keys (X keysyms) pressed while this window or its focus window had them, in order,
        as pumpEvents found them: what the host would have acted on. */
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
    void keepFocusBeside (void* event);
    std::vector<unsigned long> childWindows() const;

    void* display = nullptr;
    unsigned long window = 0;
    unsigned long wrapper = 0;
    unsigned long focusProxy = 0;
    std::vector<unsigned long> keys;
};
