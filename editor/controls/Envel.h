#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The graph of one attack-decay-sustain-release envelope, with three handles: the attack peak
    (attack), the sustain plateau (decay horizontally, sustain vertically) and the release end
    (release).

    Like the parameter control it never edits parameters: it keeps its own copy of the four
    values and reports gesture begin (67), changed values (1), gesture end (66, 100 ms after a
    release) and right presses (100) through a change message. Only a press on a handle begins a
    gesture and only a begun one ends. Message thread only. */
class Envel : public juce::Component,
              public juce::ChangeBroadcaster,
              public juce::Timer
{
public:
    enum Handle
    {
        noHandle = -1,
        attackPeak = 0,
        sustainPlateau = 1,
        releaseEnd = 2
    };

    Envel();
    ~Envel() override;

    /** Rebuilds the corners and the outline from the four values and the scale. */
    void updatePath();

    /** The handle under a point in component pixels, or noHandle. */
    int handleAt (int x, int y) const;

    /** Corner 0 to 4 (start, attack peak, decay end, sustain end, release end), unscaled. */
    juce::Point<float> getCorner (int index) const;

    /** The value text shown beside the pointer while a handle is held. */
    const juce::String& getText() const { return text; }

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    int changeKind = 0;
    float attack = 30.0f;
    float decay = 30.0f;
    float sustain = 30.0f;
    float release = 30.0f;
    int graphIndex = 0;
    float scale = 1.0f;

    // Geometry in unscaled pixels.
    static constexpr float pixelsPerUnit = 48.0f / 127.0f;
    static constexpr float originX = 16.0f;
    static constexpr float originY = 16.0f;
    static constexpr float graphHeight = 54.0f;
    static constexpr float plateauLength = 100.0f;
    static constexpr float maxTime = 127.0f;
    static constexpr float maxSustain = 127.0f;

private:
    struct Values
    {
        float attack, decay, sustain, release;
    };

    bool moveHorizontally (int x);
    bool moveVertically (int y);
    static bool store (float& field, float newValue);
    void report (int kind);
    /** Delivers a gesture edge now, after whatever report is still waiting, so that none is lost
        to a later one. */
    void reportEdge (int kind);
    /** Reports the end of the open gesture, if one is open. */
    void endGesture();
    bool within (float low, int v, float high) const;
    juce::Rectangle<int> scaled (float x, float y, float width, float height) const;

    juce::String text;
    bool dragging = false;
    bool gestureOpen = false;
    int grabbedHandle = noHandle;
    int pressX = 0;
    int pressY = 0;
    int lastX = 0;
    int lastY = 0;
    Values startValues { 30.0f, 30.0f, 30.0f, 30.0f };
    std::array<juce::Point<float>, 5> corners;
    juce::Path outline;

    juce::Image backgroundImage;
    juce::Image glassImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Envel)
};
