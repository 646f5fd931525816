#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A pop-up menu that runs no modal loop and hands its choice on only while the component that
    opened it still exists. A host may close the editor at any moment, also while a menu is
    open; the choice made after that is dropped and nothing of the closed editor is touched.

    A menu shown below a target closes by itself once the target is gone. Its colours are the
    editor's menu colours. While it is open it has the keyboard (MenuKeyboard). When it closes
    the editor is repainted at once. Message thread only; the open menus are listed for
    closeMenusIn. */
class GuardedMenu
{
public:
    using Chosen = std::function<void (int itemId)>;

    /** `chosen`, called only for a real choice (not a dismissed menu, item id 0) and only while
        `owner` exists. */
    static Chosen guard (juce::Component& owner, Chosen chosen);

    /** Shows `menu` below `target`, or at the mouse when `target` is null, and returns at once;
        the choice goes to `chosen` through guard. */
    static void show (const juce::PopupMenu& menu, juce::Component& owner, juce::Component* target, Chosen chosen);

    /** Closes every open menu that a component inside `editor` opened (or one whose opener is
        gone) and takes its windows off the screen at once; its choice is dropped. For the
        editor as it closes: nothing of its menus is left to paint later. */
    static void closeMenusIn (juce::Component& editor);

    /** How many menus are open now. */
    static int openMenuCount();
};
