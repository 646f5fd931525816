#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Who in the editor may take the keyboard: only the fields the user types into. A button, knob
    or page that kept the focus after a click would fire again at Return or Space and keep the
    keys from the host, whose shortcuts the user expects to work over the plug-in's window.
    Message thread only. */
class KeyboardFocusPolicy
{
public:
    /** Makes `root` and everything in it neither want the keyboard nor take it at a click,
        except text fields. Components added later need another call. */
    static void leaveKeysToHost (juce::Component& root);

    /** Makes one component neither want the keyboard nor take it at a click. */
    static void neverTakeKeys (juce::Component& component);
};
