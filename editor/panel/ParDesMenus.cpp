// The menus the parameter descriptions name are shown the editor's way: without a modal loop,
// guarded against the editor closing, in the editor's menu look.

#include "core/model/ParDes.h"

#include "ParameterMenu.h"
#include "editor/look/MenuLookAndFeel.h"

void ParDes::showValueMenu (PuxCont& control, std::function<void (int value)> chosen)
{
    ParameterMenu::showValueMenu (control, std::move (chosen));
}

void ParDes::showCategoryMenu (juce::Component& owner, std::function<void (int category)> chosen)
{
    ParameterMenu::showCategoryMenu (owner, std::move (chosen));
}

std::unique_ptr<juce::LookAndFeel> ParDes::createMenuLookAndFeel()
{
    return std::make_unique<MenuLookAndFeel>();
}
