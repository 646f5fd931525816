#pragma once

#include <string>
#include <vector>

/** The host-side Win32 window that a plug-in editor is embedded into. Windows only. */
class WinEditorWindow
{
public:
    /** Windows always has a desktop to put windows on (under Wine: its X display). */
    static bool displayAvailable() { return true; }

    WinEditorWindow() = default;
    ~WinEditorWindow();

    WinEditorWindow (const WinEditorWindow&) = delete;
    WinEditorWindow& operator= (const WinEditorWindow&) = delete;

    /** Shows a top-level window whose client area has the given size. */
    bool create (int width, int height, const std::string& title);
    void destroy();

    /** The HWND, to hand to effEditOpen. */
    void* nativeHandle() const { return window; }

    void resize (int width, int height);
    /** Dispatches everything queued for this thread: the plug-in's GUI runs on it too. */
    void pumpEvents();

    /** How many windows are embedded directly in this one. */
    int childCount() const;

    /** Makes this the active window with the keyboard focus, as a host's window has it while the
        user works in it. */
    void takeFocus();

    /** Whether this window itself (not one embedded in it) has the keyboard focus. */
    bool hasFocus() const;

    /** The keys (virtual-key codes) this window got while it had the focus, in order: what the
        host would have acted on. */
    const std::vector<unsigned>& keysReceived() const { return keys; }

    /** A point of the client area in screen coordinates. */
    void clientToScreen (int& x, int& y) const;

    /** The client area's pixels as a PNG file. */
    bool saveScreenshot (const std::string& pngPath) const;

private:
    void* window = nullptr;
    std::vector<unsigned> keys;
};
