#if defined(__linux__) || defined(__FreeBSD__)
 // The framework's own Xlib bindings and display, for the few calls it has no component for.
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include "HostKeyboard.h"

#include "core/files/WindowsApi.h"

#include <cstring>
#include <vector>

namespace
{
#if JUCE_LINUX || JUCE_BSD
using juce::X11Symbols;
using XLock = juce::XWindowSystemUtilities::ScopedXLock;

constexpr long keyEventMask = KeyPressMask | KeyReleaseMask;

// The server keeps the time of the last change of focus and drops a focus request stamped
// earlier: no change of focus can have happened before this.
constexpr long earliestTime = 1;

::Display* display()
{
    return juce::XWindowSystem::getInstance()->getDisplay();
}

::Window windowOf (juce::ComponentPeer& peer)
{
    return (::Window) peer.getNativeHandle();
}

Atom userTimeAtom()
{
    return juce::XWindowSystemUtilities::Atoms::getCreating (display(), "_NET_WM_USER_TIME");
}

long eventMaskOf (::Window window)
{
    const XLock lock;
    XWindowAttributes attributes {};

    if (X11Symbols::getInstance()->xGetWindowAttributes (display(), window, &attributes) == 0)
        return 0;

    return attributes.your_event_mask;
}

void listenForKeys (::Window window, bool listen)
{
    const long mask = eventMaskOf (window);
    const long wanted = listen ? (mask | keyEventMask) : (mask & ~keyEventMask);

    if (wanted == mask)
        return;

    const XLock lock;
    X11Symbols::getInstance()->xSelectInput (display(), window, wanted);
}

/** A stale stamp makes the framework's focus request at a click come to nothing; without one it
    asks with the current time, which the server always grants. */
void stampFocusRequests (::Window window, bool stale)
{
    const XLock lock;
    auto* symbols = X11Symbols::getInstance();

    if (stale)
    {
        long time = earliestTime;
        symbols->xChangeProperty (display(), window, userTimeAtom(), XA_CARDINAL, 32, PropModeReplace,
                                  reinterpret_cast<unsigned char*> (&time), 1);
    }
    else
    {
        symbols->xDeleteProperty (display(), window, userTimeAtom());
    }

    symbols->xFlush (display());
}

bool focusRequestsStale (::Window window)
{
    const XLock lock;
    juce::XWindowSystemUtilities::GetXProperty property (display(), window, userTimeAtom(), 0, 1, false, XA_CARDINAL);

    if (! property.success || property.data == nullptr || property.numItems < 1)
        return false;

    long time = 0;
    std::memcpy (&time, property.data, sizeof time);
    return time == earliestTime;
}

std::uintptr_t focusedWindow()
{
    const XLock lock;
    ::Window focus = 0;
    int revertTo = 0;
    X11Symbols::getInstance()->xGetInputFocus (display(), &focus, &revertTo);
    return (std::uintptr_t) focus;
}

struct TreeNode
{
    ::Window parent = 0;
    std::vector<::Window> children;
    bool found = false;
};

/** The window's parent and children; `found` false when the server does not know it. */
TreeNode queryTree (::Window window)
{
    TreeNode node;
    ::Window root = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    const XLock lock;

    if (X11Symbols::getInstance()->xQueryTree (display(), window, &root, &node.parent, &children, &count) == 0)
        return node;

    node.found = true;

    if (children != nullptr)
    {
        node.children.assign (children, children + count);
        X11Symbols::getInstance()->xFree (children);
    }

    return node;
}

/** The top-level window (a child of the root, a window manager's frame where there is one)
    that holds `window`; 0 when it cannot be found. */
::Window topLevelOf (::Window window)
{
    const ::Window root = X11Symbols::getInstance()->xDefaultRootWindow (display());

    // A handful of levels in any host; the bound only stops a tree that changes under the walk.
    for (int depth = 0; depth < 64 && window != 0; ++depth)
    {
        const auto node = queryTree (window);

        if (! node.found)
            return 0;

        if (node.parent == root)
            return window;

        window = node.parent;
    }

    return 0;
}

/** Whether `wanted` is `top` or lies in it. Searched from the top down, through windows known
    to exist: a request naming a window that has gone would end in an X error, which a host
    without an error handler of its own dies of. */
bool liesIn (::Window top, ::Window wanted)
{
    std::vector<::Window> pending { top };

    // A host's top-level window holds some dozens of windows; the bound keeps a pathological
    // tree from stalling the message thread.
    for (int visited = 0; ! pending.empty() && visited < 4096; ++visited)
    {
        const ::Window window = pending.back();
        pending.pop_back();

        if (window == wanted)
            return true;

        const auto node = queryTree (window);
        pending.insert (pending.end(), node.children.begin(), node.children.end());
    }

    return false;
}

/** Where the focus goes back to: `previous` when that still exists in the editor's top-level
    window (a host's own window, or the small focus window some toolkits keep beside the
    editor), or PointerRoot; else the window the editor lies in, the best guess left. */
::Window returnTarget (::Window editorWindow, std::uintptr_t previous)
{
    const ::Window wanted = (::Window) previous;

    if (wanted == PointerRoot)
        return wanted;

    if (wanted != None && wanted != editorWindow)
        if (const ::Window top = topLevelOf (editorWindow); top != 0 && liesIn (top, wanted))
            return wanted;

    const auto node = queryTree (editorWindow);
    return node.found ? node.parent : None;
}

void returnFocus (::Window editorWindow, std::uintptr_t previous)
{
    const ::Window target = returnTarget (editorWindow, previous);

    if (target == None)
        return;

    const XLock lock;
    X11Symbols::getInstance()->xSetInputFocus (display(), target, RevertToParent, CurrentTime);
    X11Symbols::getInstance()->xFlush (display());
}
#elif JUCE_WINDOWS
std::uintptr_t focusedWindow()
{
    return (std::uintptr_t) GetFocus();
}

/** Back to the window that had the focus while it still exists in the editor's top-level
    window; else to the window the editor lies in. */
void returnFocus (HWND editorWindow, std::uintptr_t previousFocus)
{
    const auto previous = (HWND) previousFocus;
    const HWND top = GetAncestor (editorWindow, GA_ROOT);

    if (previous != nullptr && previous != editorWindow && IsWindow (previous) && GetAncestor (previous, GA_ROOT) == top)
    {
        SetFocus (previous);
        return;
    }

    if (const HWND parent = GetParent (editorWindow))
        SetFocus (parent);
}
#endif
}

void HostKeyboard::leaveToHost (juce::Component& windowComponent)
{
   #if JUCE_LINUX || JUCE_BSD
    if (auto* peer = windowComponent.getPeer())
    {
        listenForKeys (windowOf (*peer), false);
        stampFocusRequests (windowOf (*peer), true);
    }
   #else
    juce::ignoreUnused (windowComponent);
   #endif
}

void HostKeyboard::keepModalDialogInFront()
{
    juce::ModalComponentManager::getInstance()->bringModalComponentsToFront (false);
}

bool HostKeyboard::catchesKeys (juce::Component& windowComponent)
{
   #if JUCE_LINUX || JUCE_BSD
    if (auto* peer = windowComponent.getPeer())
        return (eventMaskOf (windowOf (*peer)) & keyEventMask) != 0 || ! focusRequestsStale (windowOf (*peer));
   #else
    juce::ignoreUnused (windowComponent);
   #endif

    return false;
}

namespace
{
/** Whether a loan holds `peer`'s window now: only a loan makes it listen for keys (on X11) or
    gives it the focus (on Windows). */
bool lentNow (juce::ComponentPeer& peer)
{
   #if JUCE_LINUX || JUCE_BSD
    return (eventMaskOf (windowOf (peer)) & keyEventMask) != 0;
   #else
    return peer.isFocused();
   #endif
}
}

HostKeyboard::Loan::Loan (juce::Component& taker, Taker kind)
    : field (&taker), peer (taker.getPeer()), taken (kind)
{
    if (peer == nullptr || ! taker.isShowing())
    {
        peer = nullptr;
        return;
    }

    windowLentAlready = lentNow (*peer);

    if (! windowLentAlready)
    {
       #if JUCE_LINUX || JUCE_BSD || JUCE_WINDOWS
        previousFocus = focusedWindow();
       #endif

       #if JUCE_LINUX || JUCE_BSD
        listenForKeys (windowOf (*peer), true);
        stampFocusRequests (windowOf (*peer), false);
       #endif
    }

    if (kind == Taker::field)
        taker.grabKeyboardFocus();
    else if (! peer->isFocused())
        peer->grabFocus();
}

HostKeyboard::Loan::~Loan()
{
    if (taken == Taker::field && field != nullptr && field->hasKeyboardFocus (true))
        field->giveAwayKeyboardFocus();

    if (windowLentAlready || peer == nullptr || ! juce::ComponentPeer::isValidPeer (peer))
        return;

    // Handed back only while the editor still holds it: a user who clicked into another window
    // meanwhile chose where the keys go.
    const bool stillHeld = peer->isFocused();

   #if JUCE_LINUX || JUCE_BSD
    leaveToHost (peer->getComponent());

    if (stillHeld)
        returnFocus (windowOf (*peer), previousFocus);
   #elif JUCE_WINDOWS
    if (stillHeld)
        returnFocus ((HWND) peer->getNativeHandle(), previousFocus);
   #else
    juce::ignoreUnused (stillHeld);
   #endif
}

bool HostKeyboard::Loan::windowHasFocus() const
{
    return peer != nullptr && juce::ComponentPeer::isValidPeer (peer) && peer->isFocused();
}
