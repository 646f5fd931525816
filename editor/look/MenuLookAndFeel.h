#pragma once

#include "QuorixLookAndFeel.h"

/** The look-and-feel every pop-up menu of the editor is given: the editor's embedded face with
    the menus' own colours. Whoever gives it to a menu keeps it alive until that menu has closed.
    Message thread only. */
class MenuLookAndFeel : public QuorixLookAndFeel
{
public:
    MenuLookAndFeel();
    ~MenuLookAndFeel() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuLookAndFeel)
};
