#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The millisecond slider of the latency panel: a track between a minus end and a plus end.

    A press on an end steps the value by one every 100 ms while it is held; a drag on the track
    sets the value from the pointer. Every change made here sends a change message, even when
    the value stays the same, so that the owner hears each step of a held end. Message thread
    only. */
class RateSlider : public juce::Component,
                   public juce::ChangeBroadcaster,
                   public juce::Timer
{
public:
    static constexpr float maximum = 1000.0f;
    static constexpr int trackLeft = 18;
    static constexpr int trackRight = 182;
    static constexpr int trackLength = trackRight - trackLeft;
    static constexpr int repeatIntervalMs = 100;

    RateSlider();
    ~RateSlider() override;

    /** Clamps n to 0..maximum, stores it, repaints and sends the change message. */
    void setValue (int n);

    /** Clamps and shows n without a change message: for an owner showing a value it was given. */
    void showValue (int n);

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    float value = 0.0f;
    float pixelsPerUnit = (float) trackLength / maximum;
    bool leftLit = false;
    bool rightLit = false;
    int step = 1;
    bool dragging = false;

    juce::Image barPicture;
    juce::Image litPicture;

private:
    static int clamp (int n);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RateSlider)
};
