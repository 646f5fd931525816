#pragma once

#if defined(__linux__)

/** An X server (Xvfb) of the test process's own, for tests that move the real pointer, press
    keys on the server and watch where the input focus goes: on the display that every other
    test shares, a window opened at the same corner, or another test's pointer, would get in the
    way. Started at the first call and ended when the process exits; DISPLAY points at it from
    then on, so it must be called before anything in the process opens a display. */
class PrivateXServer
{
public:
    /** False, with the reason in `whyNot`, when the server cannot be started. */
    static bool start (const char*& whyNot);

    static constexpr int screenWidth = 1440;
    static constexpr int screenHeight = 960;
};

#endif
