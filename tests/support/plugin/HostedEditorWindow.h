#pragma once

#if defined(__linux__)

#include "tools/vsthost/VstHost.h"
#include "tools/vsthost/X11EditorWindow.h"

#include <memory>

/** The built plug-in opened in a test host, with the size its editor asks for and an X11 window
    to open the editor in. */
class HostedEditorWindow
{
public:
    /** Whether DISPLAY names an X display; tests skip themselves without one. */
    static bool displayNamed();

    /** A temporary home, and Xlib ready for windows; false when the display cannot be opened. */
    static bool prepareDisplay();

    /** Opens the plug-in, reads its editor's size and creates a window of `width` by `height`,
        or of the editor's size when they are 0. False, with a failure added for the step that
        failed, when any step fails. `keeping`: where the host keeps its input focus. */
    bool open (const char* title, int width = 0, int height = 0,
               X11EditorWindow::FocusKeeping keeping = X11EditorWindow::FocusKeeping::onWindow);

    std::unique_ptr<VstHost> host;
    EditorSize size;
    X11EditorWindow window;
};

#endif
