/*
 * Opens a connection to the X server, maps a top-level window on it for a plug-in's editor, and
 * plays the host's part around that window: sizing, focus, keys and screenshots. create sets the
 * connection and the window ids that the other methods share, and destroy resets them; without a
 * connection the requests do nothing and the queries come back empty. With the focus kept beside
 * the editor there are three windows instead of one, and the methods choose among them through
 * editorParent and focusWindow. Key presses and focus changes are acted on only when pumpEvents
 * runs, so the caller has to keep calling it.
 */
#include "X11EditorWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <mutex>
#include <thread>

namespace
{
// Without a window manager Xvfb answers some of the plug-in's requests with errors (BadAtom,
// BadWindow while windows go away); Xlib's default handler would end the whole process.
int ignoreXError (Display*, XErrorEvent*)
{
    // Xlib ignores this value; returning at all is what lets the process carry on after the error.
    return 0;
}

Display* asDisplay (void* display)
{
    return static_cast<Display*> (display);
}

// Wraps text in single quotes, where the shell expands nothing. A single quote inside closes the
// quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quotedForShell (const std::string& text)
{
    std::string quoted = "'";

    for (char c : text)
        quoted += (c == '\'') ? std::string ("'\\''") : std::string (1, c);

    return quoted + "'";
}
} // namespace

void X11EditorWindow::prepareXlib()
{
    static std::once_flag once;
    // Threads that arrive together wait here until the first has finished, so none goes on to Xlib
    // before the locking is on. XInitThreads has to come before the other Xlib calls.
    std::call_once (once, [] {
        XInitThreads();
        XSetErrorHandler (ignoreXError);
    });
}

bool X11EditorWindow::displayAvailable()
{
    const char* name = std::getenv ("DISPLAY");

    // With no display named there is nothing to wait for, so this answers at once instead of going
    // through the retries.
    if (name == nullptr || *name == '\0')
        return false;

    prepareXlib();

    // A busy X server (many test processes connecting at once on a loaded machine) now and then
    // refuses a connection that it takes a moment later: only a display that keeps refusing is
    // no display.
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        // Twenty attempts with a pause of 100 ms after each give a refusing server about two
        // seconds before the answer is false.
        if (Display* probe = XOpenDisplay (nullptr))
        {
            XCloseDisplay (probe);
            return true;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }

    return false;
}

int X11EditorWindow::screenWidth()
{
    prepareXlib();
    Display* probe = XOpenDisplay (nullptr);

    if (probe == nullptr)
        return 0;

    const int width = DisplayWidth (probe, DefaultScreen (probe));
    XCloseDisplay (probe);
    return width;
}

X11EditorWindow::~X11EditorWindow()
{
    destroy();
}

bool X11EditorWindow::create (int width, int height, const std::string& title, FocusKeeping keeping)
{
    // A second create on the same object first gives up the old window and connection, which would
    // otherwise leak when the members are overwritten.
    destroy();
    prepareXlib();
    Display* connection = XOpenDisplay (nullptr);

    if (connection == nullptr)
        return false;

    const int screen = DefaultScreen (connection);
    const Window created = XCreateSimpleWindow (connection, RootWindow (connection, screen), 0, 0,
                                                (unsigned) width, (unsigned) height, 0,
                                                BlackPixel (connection, screen), BlackPixel (connection, screen));
    XStoreName (connection, created, title.c_str());
    // KeyPressMask feeds the key record, and FocusChangeMask brings the FocusIn events that
    // keepFocusBeside looks for.
    XSelectInput (connection, created, StructureNotifyMask | ExposureMask | KeyPressMask | FocusChangeMask);

    wrapper = 0;
    focusProxy = 0;

    if (keeping == FocusKeeping::besideEditor)
    {
        // As GTK's plug-in windows: the editor goes into a child that takes no keys, and the
        // keys go to a tiny window beside it, just off the visible area.
        wrapper = XCreateSimpleWindow (connection, created, 0, 0, (unsigned) width, (unsigned) height, 0,
                                       BlackPixel (connection, screen), BlackPixel (connection, screen));
        XSelectInput (connection, wrapper, StructureNotifyMask);
        XMapWindow (connection, wrapper);

        XSetWindowAttributes attributes {};
        attributes.event_mask = KeyPressMask | KeyReleaseMask | FocusChangeMask;
        // An InputOnly window can take the focus and keys but draws nothing. It is mapped even
        // though it lies outside its parent, because XSetInputFocus fails on a window that isn't
        // viewable.
        focusProxy = XCreateWindow (connection, created, -1, -1, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                                    CWEventMask, &attributes);
        XMapWindow (connection, focusProxy);

        Atom takeFocus = XInternAtom (connection, "WM_TAKE_FOCUS", False);
        // Announcing the protocol makes a window manager send WM_TAKE_FOCUS as a client message,
        // which keepFocusBeside answers.
        XSetWMProtocols (connection, created, &takeFocus, 1);
    }

    XMapWindow (connection, created);
    // The window must exist on the server before its id is handed out, as the plug-in uses it from
    // a connection of its own.
    XSync (connection, False);

    display = connection;
    window = created;
    // The record is cleared here and not in destroy, so keysReceived can still be read after the
    // window is gone.
    keys.clear();
    return true;
}

void X11EditorWindow::destroy()
{
    if (display == nullptr)
        return;

    // The server destroys the child windows along with this one, so wrapper and focusProxy need no
    // calls of their own.
    if (window != 0)
        XDestroyWindow (asDisplay (display), window);

    XSync (asDisplay (display), False);
    XCloseDisplay (asDisplay (display));
    display = nullptr;
    window = 0;
    wrapper = 0;
    focusProxy = 0;
}

void* X11EditorWindow::nativeHandle() const
{
    // The pointer carries the window's id as a number and must not be dereferenced.
    return reinterpret_cast<void*> (static_cast<std::uintptr_t> (editorParent()));
}

void X11EditorWindow::resize (int width, int height)
{
    if (display == nullptr || width <= 0 || height <= 0)
        return;

    XResizeWindow (asDisplay (display), window, (unsigned) width, (unsigned) height);

    // The wrapper doesn't follow its parent's size by itself; left alone, it would clip an editor
    // that has grown.
    if (wrapper != 0)
        XResizeWindow (asDisplay (display), wrapper, (unsigned) width, (unsigned) height);

    XSync (asDisplay (display), False);
}

void X11EditorWindow::moveTo (int x, int y)
{
    if (display == nullptr)
        return;

    XMoveWindow (asDisplay (display), window, x, y);
    XSync (asDisplay (display), False);
}

void X11EditorWindow::setShown (bool shown)
{
    if (display == nullptr)
        return;

    if (shown)
        XMapWindow (asDisplay (display), window);
    else
        XUnmapWindow (asDisplay (display), window);

    XSync (asDisplay (display), False);
}

void X11EditorWindow::keepFocusBeside (void* anEvent)
{
    const XEvent& event = *static_cast<XEvent*> (anEvent);
    Display* connection = asDisplay (display);

    // As GTK: a window manager's WM_TAKE_FOCUS, and the focus given to the top-level window from
    // outside it, move it on to the focus window. Focus that comes back to the top-level window
    // from a window inside it stays there.
    const bool takeFocus = event.type == ClientMessage && event.xclient.window == window
                        && event.xclient.message_type == XInternAtom (connection, "WM_PROTOCOLS", False)
                        && (Atom) event.xclient.data.l[0] == XInternAtom (connection, "WM_TAKE_FOCUS", False);
    const bool focusedFromOutside = event.type == FocusIn && event.xfocus.window == window
                                 && event.xfocus.detail != NotifyInferior && event.xfocus.detail != NotifyPointer;

    if (! takeFocus && ! focusedFromOutside)
        return;

    Window focused = 0;
    int revertTo = 0;
    // The FocusIn event may have waited in the queue while the focus moved on. Asking for the
    // present holder avoids pulling the focus away from another window.
    XGetInputFocus (connection, &focused, &revertTo);

    // A WM_TAKE_FOCUS message carries its timestamp in data.l[1], which lets the server drop a
    // request older than the latest focus change. A FocusIn event has no time, hence CurrentTime.
    if (takeFocus || focused == window)
        XSetInputFocus (connection, focusProxy, RevertToParent, takeFocus ? (Time) event.xclient.data.l[1] : CurrentTime);
}

void X11EditorWindow::pumpEvents()
{
    if (display == nullptr)
        return;

    // XNextEvent blocks on an empty queue, so it is called only while XPending reports something.
    while (XPending (asDisplay (display)) > 0)
    {
        XEvent event;
        XNextEvent (asDisplay (display), &event);

        // Index 0 gives the keysym without modifiers: Shift+A is recorded as XK_a, 0x61.
        if (event.type == KeyPress)
            keys.push_back (XLookupKeysym (&event.xkey, 0));

        if (focusProxy != 0)
            keepFocusBeside (&event);
    }

    XFlush (asDisplay (display));
}

void X11EditorWindow::takeFocus()
{
    if (display == nullptr)
        return;

    XSetInputFocus (asDisplay (display), focusWindow(), RevertToParent, CurrentTime);
    XSync (asDisplay (display), False);
}

int X11EditorWindow::childCount() const
{
    return (int) childWindows().size();
}

unsigned long X11EditorWindow::firstChild() const
{
    // XQueryTree lists children from the bottom of the stacking order up, so with several this is
    // the lowest one.
    const auto children = childWindows();
    return children.empty() ? 0 : children.front();
}

std::vector<unsigned long> X11EditorWindow::childWindows() const
{
    if (display == nullptr)
        return {};

    XSync (asDisplay (display), False);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    // Asking about editorParent leaves the focus window out of the list, since that is a child of
    // the top-level window and not of the wrapper.
    if (XQueryTree (asDisplay (display), editorParent(), &root, &parent, &children, &count) == 0)
        return {};

    std::vector<unsigned long> found;

    if (children != nullptr)
    {
        // The array belongs to Xlib, so the ids are copied before it is freed.
        found.assign (children, children + count);
        XFree (children);
    }

    return found;
}

bool X11EditorWindow::resizeEmbedded (int width, int height)
{
    const Window child = firstChild();

    if (child == 0 || width <= 0 || height <= 0)
        return false;

    XResizeWindow (asDisplay (display), child, (unsigned) width, (unsigned) height);
    XSync (asDisplay (display), False);
    return true;
}

void X11EditorWindow::embeddedSize (int& width, int& height) const
{
    // Zeroed first, so that each early return leaves 0 x 0. Without a connection firstChild gives
    // 0, which also keeps the null display from reaching Xlib.
    width = 0;
    height = 0;
    const Window child = firstChild();
    XWindowAttributes attributes;

    if (child == 0 || XGetWindowAttributes (asDisplay (display), child, &attributes) == 0)
        return;

    width = attributes.width;
    height = attributes.height;
}

bool X11EditorWindow::saveScreenshot (const std::string& pngPath) const
{
    if (display == nullptr)
        return false;

    XSync (asDisplay (display), False);

    // `import -window` needs a window manager; xwd reads the window straight from the server.
    char windowText[32];
    std::snprintf (windowText, sizeof windowText, "0x%lx", window);
    // The png: prefix fixes the output format whatever the file's extension.
    const std::string command = std::string ("xwd -silent -id ") + windowText
                              + " | convert xwd:- " + quotedForShell ("png:" + pngPath);

    // The shell reports the status of the pipeline's last command, convert, so the file itself is
    // looked at as well.
    if (std::system (command.c_str()) != 0)
        return false;

    FILE* written = std::fopen (pngPath.c_str(), "rb");

    if (written == nullptr)
        return false;

    std::fseek (written, 0, SEEK_END);
    const long size = std::ftell (written);
    std::fclose (written);
    return size > 0;
}
