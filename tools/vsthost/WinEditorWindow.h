#pragma once

#include <string>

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

    /** The client area's pixels as a PNG file. */
    bool saveScreenshot (const std::string& pngPath) const;

private:
    void* window = nullptr;
};
