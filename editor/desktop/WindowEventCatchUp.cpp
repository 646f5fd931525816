#if defined(__linux__) || defined(__FreeBSD__)
 // The framework's own Xlib bindings and display, for the queue it reads.
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include "WindowEventCatchUp.h"

#if JUCE_LINUX || JUCE_BSD
 // The framework's hook for calling its handler of a descriptor, as its own plug-in wrappers do.
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

WindowEventCatchUp::WindowEventCatchUp()
{
    startTimer (intervalMs);
}

WindowEventCatchUp::~WindowEventCatchUp()
{
    stopTimer();
}

void WindowEventCatchUp::timerCallback()
{
    handleWaitingEvents();
}

int WindowEventCatchUp::handleWaitingEvents()
{
   #if JUCE_LINUX || JUCE_BSD
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();

    if (system == nullptr || system->getDisplay() == nullptr)
        return 0;

    auto* display = system->getDisplay();
    auto* symbols = juce::X11Symbols::getInstance();
    int waiting = 0;
    int connection = -1;

    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        waiting = symbols->xEventsQueued (display, QueuedAlready);
        connection = symbols->xConnectionNumber (display);
    }

    // The framework's handler takes everything waiting, as if new data had arrived.
    if (waiting > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);

    return waiting;
   #else
    return 0;
   #endif
}
