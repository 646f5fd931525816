#include "GuardedMenu.h"

#include "core/model/ParDes.h"
#include "editor/desktop/MenuKeyboard.h"
#include "editor/look/MenuLookAndFeel.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
/** One menu shown and not yet closed. */
struct OpenMenu
{
    int id = 0;
    juce::Component::SafePointer<juce::Component> owner;
    std::shared_ptr<juce::LookAndFeel> lookAndFeel;
    std::shared_ptr<std::unique_ptr<MenuKeyboard>> keyboard;
};

std::vector<OpenMenu>& openMenus()
{
    static std::vector<OpenMenu> menus;
    return menus;
}

void forget (int id)
{
    auto& menus = openMenus();
    menus.erase (std::remove_if (menus.begin(), menus.end(), [id] (const OpenMenu& m) { return m.id == id; }), menus.end());
}

/** The editor shows what lies under a closed menu at once, without waiting for input. */
void repaintUnder (juce::Component* owner)
{
    if (owner == nullptr)
        return;

    if (auto* top = owner->getTopLevelComponent())
        top->repaint();
}
}

GuardedMenu::Chosen GuardedMenu::guard (juce::Component& owner, Chosen chosen)
{
    juce::Component::SafePointer<juce::Component> stillThere (&owner);

    return [stillThere, chosen = std::move (chosen)] (int itemId)
    {
        if (itemId != 0 && stillThere != nullptr && chosen)
            chosen (itemId);
    };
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
    static int lastId = 0;
    const int id = ++lastId;
    juce::Component::SafePointer<juce::Component> opener (&owner);

    shown.showMenuAsync (options, [lookAndFeel, keyboard, id, opener, guarded = guard (owner, std::move (chosen))] (int itemId)
    {
        forget (id);
        keyboard->reset();
        repaintUnder (opener.getComponent());
        guarded (itemId);
    });

    // The framework keeps the callback only for a menu it shows.
    if (keyboard.use_count() > 1)
    {
        *keyboard = std::make_unique<MenuKeyboard> (owner);
        openMenus().push_back ({ id, opener, lookAndFeel, keyboard });
    }
}

void GuardedMenu::closeMenusIn (juce::Component& editor)
{
    std::vector<OpenMenu> closing;

    for (const auto& menu : openMenus())
        if (menu.owner == nullptr || menu.owner.getComponent() == &editor || editor.isParentOf (menu.owner.getComponent()))
            closing.push_back (menu);

    for (const auto& menu : closing)
    {
        forget (menu.id);
        menu.keyboard->reset();

        // The framework deletes a menu's window in a later message, and its own: here they are
        // hidden (which ends the menu, without a choice since the opener is going) and leave
        // the screen, so that nothing of them is left to paint.
        auto* look = dynamic_cast<MenuLookAndFeel*> (menu.lookAndFeel.get());

        for (int i = look != nullptr ? look->menuWindows.size() : 0; --i >= 0;)
        {
            if (auto* window = look->menuWindows.getReference (i).getComponent())
            {
                window->setVisible (false);
                window->removeFromDesktop();
            }
        }
    }
}

int GuardedMenu::openMenuCount()
{
    return (int) openMenus().size();
}
