#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "HostKeyboard.h"

/** The keyboard while one of the editor's pop-up menus is open. The host keeps the keyboard
    after clicks in the editor, so the framework, which hands a menu the keys its editor's window
    gets, would see none: for as long as the menu is open the editor's window borrows the
    keyboard (arrows, Return and Escape work the menu), and it goes back to the host when the
    menu closes.

    Holding the keyboard also shows when the user turns to another application, which takes
    the system's focus from the editor's window (a window manager does at a click, an
    application without one does itself): every open menu then closes. A window that never got
    the focus (the system refused it) closes nothing.

    Message thread only. Owns the loan and a timer that watches the focus; made when a menu
    opens and destroyed when it closes. */
class MenuKeyboard : private juce::Timer
{
public:
    /** Lends the keyboard to the window of `owner`, the component that opened the menu. */
    explicit MenuKeyboard (juce::Component& owner);
    ~MenuKeyboard() override;

    /** How often the focus is looked at: a menu left behind closes within this. */
    static constexpr int watchIntervalMs = 50;

private:
    void timerCallback() override;

    HostKeyboard::Loan loan;
    bool focusSeen = false;

    JUCE_DECLARE_NON_COPYABLE (MenuKeyboard)
};
