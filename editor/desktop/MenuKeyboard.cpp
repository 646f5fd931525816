/*
 * Borrows the keyboard for a menu and polls for its loss.
 */
#include "MenuKeyboard.h"

MenuKeyboard::MenuKeyboard (juce::Component& owner)
    : loan (owner, HostKeyboard::Loan::Taker::window)
{
    startTimer (watchIntervalMs);
}

MenuKeyboard::~MenuKeyboard()
{
    stopTimer();
}

void MenuKeyboard::timerCallback()
{
    if (loan.windowHasFocus())
    {
        focusSeen = true;
        return;
    }

    // Lacking the focus counts as losing it only once it was held; until then polling goes on.
    if (! focusSeen)
        return;

    stopTimer();
    juce::PopupMenu::dismissAllActiveMenus();
}
