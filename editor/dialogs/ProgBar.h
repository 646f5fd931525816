#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/controls/PuxBut.h"

/** The progress overlay of a bulk transfer: a bar of 128 steps, the location text and CANCEL.

    The owner drives it with showProgress and listens to `cancelButton`. Message thread only. */
class ProgBar : public juce::Component
{
public:
    static constexpr int pixelsPerStep = 3;

    ProgBar (int width, int height);
    ~ProgBar() override;

    /** The bar at `program` (clamped to minValue..maxValue) and the location text, shown
        without a notification. */
    void showProgress (int program, const juce::String& location);

    void paint (juce::Graphics& g) override;
    /** A click elsewhere in the editor while this is modal leaves the keyboard with the host. */
    void inputAttemptWhenModal() override;

    int value = 0;
    int minValue = 0;
    int maxValue = 127;
    juce::String text;
    PuxBut cancelButton { "CANCEL", 999, PuxBut::dialogStyle };
    juce::Label label { "-", "-" };
    juce::TextButton backBar { "new button" };
    juce::TextButton fillBar { "new button" };
    int boxX = 0;
    int boxY = 0;
    int boxWidth = 400;
    int boxHeight = 40;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgBar)
};
