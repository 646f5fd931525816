/*
 * Drives the X server's pointer and keyboard through XTEST and answers questions about its window
 * tree, all over one connection that the constructor opens and the destructor closes. Each input
 * method ends in flush, so the server has processed the event when the method returns. The other
 * methods use the connection unchecked, so call them only when isAvailable is true.
 */
#include "ServerInput.h"

#if defined(__linux__)

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <thread>

namespace
{
Display* asDisplay (void* display)
{
    return static_cast<Display*> (display);
}

// Long enough for the framework to see a press and a release as two events, not a bounce.
constexpr auto buttonHold = std::chrono::milliseconds (30);
}

ServerInput::ServerInput()
{
    Display* connection = XOpenDisplay (nullptr);

    if (connection == nullptr)
        return;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;

    // display is set only once the extension is confirmed, so a non-null pointer means both
    // connection and XTEST are there.
    if (! XTestQueryExtension (connection, &eventBase, &errorBase, &major, &minor))
    {
        XCloseDisplay (connection);
        return;
    }

    display = connection;
}

ServerInput::~ServerInput()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

void ServerInput::flush()
{
    // XSync waits until the server has handled the requests; False keeps events already queued on
    // this connection.
    XSync (asDisplay (display), False);
}

void ServerInput::moveTo (int x, int y)
{
    // Screen -1 stands for the screen the pointer is on; x and y count from the root window's
    // corner.
    XTestFakeMotionEvent (asDisplay (display), -1, x, y, CurrentTime);
    flush();
}

void ServerInput::press (int button)
{
    XTestFakeButtonEvent (asDisplay (display), (unsigned) button, True, CurrentTime);
    flush();
}

void ServerInput::release (int button)
{
    XTestFakeButtonEvent (asDisplay (display), (unsigned) button, False, CurrentTime);
    flush();
}

void ServerInput::click (int button)
{
    press (button);
    std::this_thread::sleep_for (buttonHold);
    release (button);
}

void ServerInput::typeKey (unsigned long keysym)
{
    const KeyCode code = XKeysymToKeycode (asDisplay (display), (KeySym) keysym);
    XTestFakeKeyEvent (asDisplay (display), code, True, CurrentTime);
    XTestFakeKeyEvent (asDisplay (display), code, False, CurrentTime);
    flush();
}

unsigned long ServerInput::focusedWindow() const
{
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus (asDisplay (display), &focus, &revertTo);
    return focus;
}

bool ServerInput::isInside (unsigned long window, unsigned long ancestor) const
{
    Window current = window;

    // Climbs from parent to parent, for example editor, host window, frame. It stops below the
    // root, so the root counts as an ancestor only of itself.
    while (current != 0)
    {
        if (current == ancestor)
            return true;

        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (asDisplay (display), current, &root, &parent, &children, &count) == 0)
            return false;

        if (children != nullptr)
            XFree (children);

        if (parent == root)
            return false;

        current = parent;
    }

    return false;
}

bool ServerInput::windowBounds (unsigned long window, int& x, int& y, int& width, int& height) const
{
    auto* connection = asDisplay (display);
    XWindowAttributes attributes {};

    if (XGetWindowAttributes (connection, window, &attributes) == 0)
        return false;

    Window child = 0;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame; translating the window's own corner (0, 0) gives the place on the screen.
    XTranslateCoordinates (connection, window, DefaultRootWindow (connection), 0, 0, &x, &y, &child);
    width = attributes.width;
    height = attributes.height;
    return true;
}

std::vector<unsigned long> ServerInput::shownTopLevelWindows() const
{
    auto* connection = asDisplay (display);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<unsigned long> shown;

    if (XQueryTree (connection, DefaultRootWindow (connection), &root, &parent, &children, &count) == 0)
        return shown;

    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};

        // With a window manager that reparents, these children are its frames; isInside links a
        // client window to its frame.
        if (XGetWindowAttributes (connection, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            shown.push_back (children[i]);
    }

    if (children != nullptr)
        XFree (children);

    return shown;
}

#endif
