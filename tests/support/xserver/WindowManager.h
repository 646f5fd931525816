#pragma once

#if defined(__linux__)

#include <sys/types.h>

/** A window manager (openbox) on $DISPLAY, as most users have one: it frames and places
    top-level windows and moves the input focus to the one the user clicks. For tests on the
    test's own X server (PrivateXServer); started by start, ended with the object. */
class WindowManager
{
public:
    WindowManager() = default;
    ~WindowManager();

    WindowManager (const WindowManager&) = delete;
    WindowManager& operator= (const WindowManager&) = delete;

    /** Starts it and waits until it manages the screen; false, with the reason in `whyNot`,
        when it is not installed or does not come up. */
    bool start (const char*& whyNot);

private:
    void stop();

    pid_t pid = 0;
};

#endif
