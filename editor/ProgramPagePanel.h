#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the bank page and the write page have in common around their program grid: the size
    of their buttons and of the grid, and the dark rounded panel they stand on over a veil that
    dims the editor. */
class ProgramPagePanel
{
public:
    static constexpr int buttonWidth = 70;
    static constexpr int buttonHeight = 18;
    static constexpr int buttonPitch = 36;
    static constexpr int gridWidth = 350;
    static constexpr int gridRowHeight = 26;

    /** Fills the page with `veilColour` and draws the outlined panel at `panel`. */
    static void paint (juce::Graphics& g, juce::Colour veilColour, juce::Rectangle<int> panel);
};
