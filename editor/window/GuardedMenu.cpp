#include "GuardedMenu.h"

#include "MenuKeyboard.h"
#include "ParDes.h"
#include "ParameterMenu.h"
#include "PuxCont.h"

#include <memory>

GuardedMenu::Chosen GuardedMenu::guard (juce::Component& owner, Chosen chosen)
{
    juce::Component::SafePointer<juce::Component> stillThere (&owner);

    return [stillThere, chosen = std::move (chosen)] (int itemId)
    {
        if (itemId != 0 && stillThere != nullptr && chosen)
            chosen (itemId);
    };
}

void GuardedMenu::showCategoryMenu (juce::Component& owner, std::function<void (int category)> chosen)
{
    // The menu's item ids are the categories + 1: 0 is a dismissed menu.
    show (ParameterMenu::buildCategoryMenu(), owner, nullptr, [chosen = std::move (chosen)] (int itemId) { chosen (itemId - 1); });
}

void GuardedMenu::showValueMenu (PuxCont& control, std::function<void (int value)> chosen)
{
    // Item ids are the values + 1: 0 is a dismissed menu.
    show (ParameterMenu::buildValueMenu (control.displayCode, control.maxValue), control, &control,
          [chosen = std::move (chosen)] (int itemId) { chosen (itemId - 1); });
}

void GuardedMenu::show (const juce::PopupMenu& menu, juce::Component& owner, juce::Component* target, Chosen chosen)
{
    // Shared with the callback, which the framework runs after it has deleted the menu's window:
    // the colours outlive every use of them, whenever the owner goes.
    std::shared_ptr<juce::LookAndFeel> lookAndFeel = ParDes::createMenuLookAndFeel();
    auto shown = menu;
    shown.setLookAndFeel (lookAndFeel.get());

    auto options = juce::PopupMenu::Options().withDeletionCheck (owner);
    options = target != nullptr ? options.withTargetComponent (target) : options.withMousePosition();

    // The open menu borrows the keyboard; it is given back before the choice is acted on, which
    // may open a menu or a text field of its own.
    auto keyboard = std::make_shared<std::unique_ptr<MenuKeyboard>>();

    shown.showMenuAsync (options, [lookAndFeel, keyboard, guarded = guard (owner, std::move (chosen))] (int itemId)
    {
        keyboard->reset();
        guarded (itemId);
    });

    // The framework keeps the callback only for a menu it shows.
    if (keyboard.use_count() > 1)
        *keyboard = std::make_unique<MenuKeyboard> (owner);
}
