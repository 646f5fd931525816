#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

/** The system's keyboard focus belongs to the host: its transport keys (Space, Return) and
    shortcuts must keep working after the user clicks a knob, a button or a page of the editor,
    and while the pointer rests over the editor. Only a text field borrows the keyboard, for as
    long as it is open, and then hands it back to the window that had it.

    This works on the plug-in's native windows (the editor's and those of its pop-up menus), below
    the components, whose own flags (KeyboardFocusPolicy) cannot stop what the windowing layer
    does at a click:
    - On X11 the framework's window asks the server for the input focus at every button press,
      with the time stamp the window's _NET_WM_USER_TIME property holds (the current time when
      there is none). Stamped with the earliest time there is, such a request is older than the
      last change of focus and the server drops it. The window also stops listening for key
      events, so that keys typed while the pointer is over it travel on to the host's window.
    - On Windows a click on a child window does not move the focus; only a component that asks
      for the keyboard does (none but the text field asks), and the framework's answer to a click
      past a modal dialog, which keepModalDialogInFront replaces.
    Message thread only. */
class HostKeyboard
{
public:
    /** Makes the native window of `windowComponent` (a component on the desktop, or inside one)
        neither take the keyboard at a click nor catch keys typed over it. Safe to call again;
        does nothing when the component has no window. */
    static void leaveToHost (juce::Component& windowComponent);

    /** What a dialog that holds the editor modal does with a click elsewhere in the editor: it
        stays in front, but unlike the framework's default it takes no keyboard focus for that
        (and makes no sound). */
    static void keepModalDialogInFront();

    /** Whether the native window of `windowComponent` would take the keyboard at a click or catch
        keys typed over it. */
    static bool catchesKeys (juce::Component& windowComponent);

    /** The keyboard lent to the editor for a while, then given back to the window that had it
        (when the user has not taken it elsewhere meanwhile). The taker's window takes the
        system's focus and listens for keys; a text field takes the framework's focus as well,
        while a window leaves the keys to the framework, which hands them to the component that
        holds the editor modal (an open menu). A loan made while another holds the window
        leaves the window to that one. */
    class Loan
    {
    public:
        enum class Taker
        {
            field,
            window
        };

        explicit Loan (juce::Component& taker, Taker kind = Taker::field);
        ~Loan();

        /** Whether the taker's window has the system's focus now. */
        bool windowHasFocus() const;

    private:
        juce::Component::SafePointer<juce::Component> field;
        juce::ComponentPeer* peer = nullptr;
        std::uintptr_t previousFocus = 0;
        Taker taken = Taker::field;
        bool windowLentAlready = false;

        JUCE_DECLARE_NON_COPYABLE (Loan)
    };
};
