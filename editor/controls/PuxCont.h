#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The control that stands for one synthesizer parameter: a value menu, a switch, a knob or a
    centred switch.

    It never changes its value by itself. Every user action is reported to the owner as a change
    kind (with `requestedValue` where there is one) through a change message; the owner decides
    and shows the resulting value with setValue. Change messages coalesce: the owner sees the
    fields as they are at delivery. The edges of a gesture (a knob's press, a switch's toggle and
    the end after a release) are delivered at once, after any report still waiting, so that none
    is lost to a later one; an end is reported only for a gesture that was begun, and a press
    that comes before the last release's end was reported reports that end first. Message
    thread only. */
class PuxCont : public juce::Component,
                public juce::ChangeBroadcaster,
                public juce::Timer
{
public:
    enum Style
    {
        valueMenuStyle = 0,
        switchStyle = 1,
        knobStyle = 3,
        centredSwitchStyle = 101
    };

    enum ChangeKind
    {
        valueRequested = 1,
        toggled = 64,
        wheelStep = 65,
        gestureEnd = 66,
        gestureBegin = 67,
        valueMenuWanted = 99,
        rightPress = 100
    };

    PuxCont();
    ~PuxCont() override;

    /** Configures the control; its top edge lies 16 pixels above y. */
    void setup (int paramIndex, const juce::String& label, int x, int y, int width, int height,
                int minValue, int maxValue, int style, int displayCode);

    /** Shows a value (clamped to the range) with its text; a value equal to the shown one
        changes nothing, not even the text. */
    void setValue (int newValue, const juce::String& newText);

    void setScale (float newScale);

    /** Moves the control; y is given like setup's, 16 pixels below the top edge. */
    void setPosition (int x, int y);

    void requestValue (int v);
    void requestValueByWheel (int v);
    void toggle();

    /** The film-strip frame a knob shows. */
    int getKnobFrame() const { return knobFrame; }

    /** The frame a knob of that range shows for a value: 0 to 56 over the full range. */
    static int knobFrameFor (int value, int minValue, int maxValue);

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    int changeKind = 0;
    int requestedValue = 0;
    int value = -1;
    int paramIndex = 0;
    int displayCode = 0;
    int minValue = 0;
    int maxValue = 0;
    int section = -1;
    juce::String label;
    juce::String text;
    int style = valueMenuStyle;
    float scale = 1.0f;

private:
    void loadPictures();
    void applyScaledBounds();
    void requestWithKind (int v, int kind);
    void report (int kind);
    /** Delivers a gesture edge now, after whatever report is still waiting. */
    void reportEdge (int kind);
    /** Reports the end of the open gesture, if one is open. */
    void endGesture();
    juce::Rectangle<int> scaled (int x, int y, int width, int height) const;
    bool onSwitchArea (int x) const;
    bool onCentredSwitchArea (int x) const;

    void paintValueMenu (juce::Graphics& g);
    void paintSwitch (juce::Graphics& g);
    void paintKnob (juce::Graphics& g);
    void paintCentredSwitch (juce::Graphics& g);
    void drawSwitchFrame (juce::Graphics& g, juce::Rectangle<int> area);
    void drawText (juce::Graphics& g, const juce::String& s, juce::uint32 colour, float height,
                   juce::Rectangle<int> area, juce::Justification justification);

    juce::Rectangle<float> unscaledBounds;
    int w = 0;
    int h = 0;
    int range = 0;
    int knobFrame = 0;
    bool dragging = false;
    bool gestureOpen = false;
    bool menuArmed = false;
    int pressX = 0;
    int pressY = 0;
    int dragStartValue = 0;

    juce::Image valueBoxImage;
    juce::Image menuArrowImage;
    juce::Image valueGlassImage;
    juce::Image switchImage;
    juce::Image knobBaseImage;
    juce::Image knobStripImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PuxCont)
};
