#pragma once

/** Outside a standalone application the framework installs no X error handler, and a server
    without a window manager answers some window properties with errors that Xlib's default
    handler turns into an exit. Real hosts install their own handler; tests that open windows or
    menus install this one, which ignores them. */
class XErrorGuard
{
public:
    /** Installs the ignoring handler when Xlib is loaded; harmless to call again. */
    static void install();
};
