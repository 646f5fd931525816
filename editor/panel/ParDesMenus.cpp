// The menus the parameter descriptions name are shown the editor's way: without a modal loop,
// guarded against the editor closing, in the editor's menu look.

#include "ParDes.h"

#include "GuardedMenu.h"
#include "MenuLookAndFeel.h"

void ParDes::showValueMenu (PuxCont& control, std::function<void (int value)> chosen)
{
    GuardedMenu::showValueMenu (control, std::move (chosen));
}

void ParDes::showCategoryMenu (juce::Component& owner, std::function<void (int category)> chosen)
{
    GuardedMenu::showCategoryMenu (owner, std::move (chosen));
}

std::unique_ptr<juce::LookAndFeel> ParDes::createMenuLookAndFeel()
{
    return std::make_unique<MenuLookAndFeel>();
}
