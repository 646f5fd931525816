#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** What the bank page and the write page have in common around their program grid: the size
    of their buttons and of the grid, and the dark rounded panel they stand on over a veil that
    dims the editor, and the category menu each of them opens for a program. */
class ProgramPagePanel
{
public:
    static constexpr int buttonWidth = 70;
    static constexpr int buttonHeight = 18;
    static constexpr int buttonPitch = 36;
    static constexpr int gridWidth = 350;
    static constexpr int gridRowHeight = 26;

    /** Shows the category menu and returns at once; the chosen category 0 to 25 goes to
        `chosen` (never, or with -1, when dismissed). */
    using CategoryMenu = std::function<void (std::function<void (int category)> chosen)>;

    /** The category menu at the mouse, whose choice is dropped once `page` is gone. */
    static CategoryMenu categoryMenuOf (juce::Component& page);

    /** Fills the page with `veilColour` and draws the outlined panel at `panel`. */
    static void paint (juce::Graphics& g, juce::Colour veilColour, juce::Rectangle<int> panel);
};
