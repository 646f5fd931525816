#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

/** The "Note Velocity" bar: shows and sets the velocity of the on-screen keyboard's notes,
    which the controller keeps in its `velocity` across openings of the editor. Dragging on the
    bar's left part sets it, one step per pixel. Message thread only. */
class VelIndClass : public juce::Component
{
public:
    explicit VelIndClass (MidiCntrState& controller);
    ~VelIndClass() override;

    /** Clamped to 0..127; a new value is shown and written to the controller's `velocity`. */
    void setVelocity (int v);

    /** The area a change of value repaints, in bar pixels. */
    juce::Rectangle<int> valueArea() const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;

    MidiCntrState& state;
    float scale = 1.0f;
    int value = -1;
    bool dragArmed = false;
    juce::Image boxPicture;

private:
    juce::Rectangle<int> scaled (int x, int y, int width, int height) const;
    void paintBar (juce::Graphics& g);
    void paintTexts (juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelIndClass)
};
