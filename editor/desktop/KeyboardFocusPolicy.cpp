/*
 * Switches off keyboard focus through a component tree, parents before children.
 */
#include "KeyboardFocusPolicy.h"

void KeyboardFocusPolicy::neverTakeKeys (juce::Component& component)
{
    component.setWantsKeyboardFocus (false);
    component.setMouseClickGrabsKeyboardFocus (false);
}

void KeyboardFocusPolicy::leaveKeysToHost (juce::Component& root)
{
    // Returning here also leaves the field's own child components as they are.
    if (dynamic_cast<juce::TextEditor*> (&root) != nullptr)
        return;

    neverTakeKeys (root);

    for (auto* child : root.getChildren())
        leaveKeysToHost (*child);
}
