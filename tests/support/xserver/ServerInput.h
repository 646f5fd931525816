#pragma once

#if defined(__linux__)

#include <vector>

/** Input as the user makes it, entered at the X server through its XTEST extension: the real
    pointer moves and its buttons press, keys go down and up, and the server delivers each event
    to whichever window its own rules pick (the window under the pointer, the one with the input
    focus). Also reads where the input focus is and which top-level windows the server shows.
    Linux only; its own connection to $DISPLAY. */
class ServerInput
{
public:
    ServerInput();
    ~ServerInput();

    ServerInput (const ServerInput&) = delete;
    ServerInput& operator= (const ServerInput&) = delete;

    /** False when there is no display or it lacks the XTEST extension. */
    bool isAvailable() const { return display != nullptr; }

    void moveTo (int x, int y);
    /** Button 1 (left) or 3 (right) down and up where the pointer is. */
    void click (int button = 1);
    void press (int button = 1);
    void release (int button = 1);
    /** Presses and releases the key that types `keysym` (an X keysym, XK_space and the like). */
    void typeKey (unsigned long keysym);

    /** The window that has the input focus (0 for none, 1 for PointerRoot). */
    unsigned long focusedWindow() const;

    /** Whether `window` is `ancestor` or lies inside it. */
    bool isInside (unsigned long window, unsigned long ancestor) const;

    /** Where `window` lies on the screen; false when the server does not know it. */
    bool windowBounds (unsigned long window, int& x, int& y, int& width, int& height) const;

    /** The top-level windows the server shows now (children of the root that are mapped). */
    std::vector<unsigned long> shownTopLevelWindows() const;

private:
    void flush();

    void* display = nullptr;
};

#endif
