#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

/** A performance wheel the user drags up and down: the pitch wheel (springs back to its centre
    on release and sends pitch bend) or the modulation wheel (stays where it is left and sends
    controller 1). Received pitch bend and controller 1 are shown through setValue without
    sending anything back. Message thread only; it sends no change message. */
class WheelCnt : public juce::Component,
                 public juce::ChangeBroadcaster
{
public:
    static constexpr int frameCount = 35;
    static constexpr int framePitch = 54;
    static constexpr int frameWidth = 55;
    static constexpr int frameHeight = 200;
    static constexpr int centreValue = 64;

    /** `springBack` true makes the pitch wheel, false the modulation wheel. */
    WheelCnt (MidiCntrState& controller, int initialValue, bool springBack);
    ~WheelCnt() override;

    /** The one way the value changes: clamped to 0..127; a value equal to the shown one does
        nothing at all; with `send` the new position goes out as pitch bend or controller 1. */
    void setValue (int n, bool send);

    /** Places the wheel at unscaled x (its top and size are fixed). */
    void setPosition (int x);
    void setScale (float newScale);

    /** The film-strip frame that shows a value: 0 at the bottom, 34 at the top. */
    static int frameFor (float v);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    MidiCntrState& state;
    float value = 0.0f;
    float lowest = 0.0f;
    float highest = 127.0f;
    int frame = 0;
    bool springBack = false;
    int pressY = 0;
    int pressValue = 0;
    float scale = 1.0f;
    juce::Rectangle<int> unscaledBounds { 0, 45, 31, 112 };
    juce::Image stripPicture;

private:
    void send (int n);
    void applyScaledBounds();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WheelCnt)
};
