/*
 * Runs openbox as a child process on the display that DISPLAY names and holds start back until the
 * root window shows that a manager has taken over. The object owns the child through pid, where 0
 * means none, so stop can be called again without effect. A private server must be started first,
 * because the child reads DISPLAY from the environment it inherits.
 */
#include "WindowManager.h"

#if defined(__linux__)

#include "tests/support/common/MessagePump.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
constexpr const char* managerPath = "/usr/bin/openbox";
constexpr int startLimitMs = 20000;

/** Whether a window manager that follows the desktop conventions manages the screen: it names
    its check window on the root. */
bool screenManaged()
{
    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    // True asks only for an existing atom: None means no client has created the name yet, so no
    // manager has announced itself.
    const Atom check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", True);
    bool managed = false;

    if (check != None)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;

        if (XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, XA_WINDOW,
                                &type, &format, &count, &remaining, &data) == Success)
        {
            // A missing property also returns Success, with type None and a count of 0, so the
            // type and count decide.
            managed = type == XA_WINDOW && count == 1;

            if (data != nullptr)
                XFree (data);
        }
    }

    XCloseDisplay (display);
    return managed;
}
}

WindowManager::~WindowManager()
{
    stop();
}

bool WindowManager::start (const char*& whyNot)
{
    if (access (managerPath, X_OK) != 0)
    {
        whyNot = "openbox is not installed";
        return false;
    }

    const char* arguments[] = { managerPath, "--sm-disable", nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn (&pid, managerPath, &actions, nullptr, const_cast<char* const*> (arguments), environ);
    posix_spawn_file_actions_destroy (&actions);

    if (spawned != 0)
    {
        // After a failed spawn the value of pid is unspecified; 0 keeps stop from signalling an
        // unrelated process.
        pid = 0;
        whyNot = "openbox did not start";
        return false;
    }

    if (! waitUntil (screenManaged, startLimitMs))
    {
        // Ends the child before returning, so a failed start leaves no process behind.
        stop();
        whyNot = "openbox did not take the screen";
        return false;
    }

    return true;
}

void WindowManager::stop()
{
    if (pid <= 0)
        return;

    kill (pid, SIGTERM);
    waitpid (pid, nullptr, 0);
    pid = 0;
}

#endif
