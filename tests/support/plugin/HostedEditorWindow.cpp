/*
 * Prepares a display, then loads the plug-in and makes a window for its editor. prepareDisplay()
 * comes before open(), which leaves the editor itself for the caller to open.
 */
#include "HostedEditorWindow.h"

#if defined(__linux__)

#include "OpenPlugin.h"
#include "tests/support/common/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

bool HostedEditorWindow::displayNamed()
{
    const char* display = std::getenv ("DISPLAY");
    // A DISPLAY that is set but empty counts as none.
    return display != nullptr && *display != '\0';
}

bool HostedEditorWindow::prepareDisplay()
{
    useTemporaryHome();
    X11EditorWindow::prepareXlib();
    return X11EditorWindow::displayAvailable();
}

bool HostedEditorWindow::open (const char* title, int width, int height, X11EditorWindow::FocusKeeping keeping)
{
    host = openPlugin();

    if (host == nullptr)
        return false;

    if (! host->editorRect (size))
    {
        ADD_FAILURE() << "the plug-in gave no editor size";
        return false;
    }

    // Width and height fall back separately: 800 by 0 gives a window 800 wide and as high as the
    // editor asks.
    if (! window.create (width > 0 ? width : size.width, height > 0 ? height : size.height, title, keeping))
    {
        ADD_FAILURE() << "no window for the editor";
        return false;
    }

    return true;
}

#endif
