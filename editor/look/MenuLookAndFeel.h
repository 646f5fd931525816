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

    /** Also notes the window, so that whoever shows the menu can take its windows down. */
    void preparePopupMenuWindow (juce::Component& newWindow) override;

    /** The windows of menus shown with this look (a menu and its submenus), while they exist. */
    juce::Array<juce::Component::SafePointer<juce::Component>> menuWindows;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuLookAndFeel)
};
