#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** One of the synthesizer's four 16-step sequencer tracks, shown as bars the user draws with the
    mouse, steps with the wheel, and cycles through "RST" and "OFF" in the strip along its top.

    The track never changes the program itself. Every edit becomes events in its public queue
    (`eventCodes`, `eventParams`, `eventValues`) announced by a change message; the owner empties
    the queue and decides. The bars change only when the owner hands values back through
    setStepValue or setStepValues (the wheel alone shows its new value at once).

    Geometry is worked out in a reference frame of 522 x 155 units stretched over the track's
    pixels, so a track of any size looks like the reference one. Message thread only. */
class SeqClass : public juce::Component,
                 public juce::ChangeBroadcaster,
                 public juce::Timer
{
public:
    static constexpr int stepCount = 16;
    static constexpr int firstStepParameter = 120;
    static constexpr int resetValue = 126;   // "RST"
    static constexpr int restValue = 127;    // "OFF"
    static constexpr int highestBarValue = 125;
    static constexpr int allSteps = 999;

    enum EventCode
    {
        stripSet = 64,
        gestureEnd = 66,
        gestureBegin = 67,
        stepValue = 68,
        openRequest = 69
    };

    enum DisplayMode
    {
        overviewMode = 0,
        editMode = 1,
        thumbnailMode = 2
    };

    enum DrawMode
    {
        slidersMode = 0,
        penMode = 1
    };

    explicit SeqClass (int trackIndex);
    ~SeqClass() override;

    void setUnscaledBounds (int x, int y, int width, int height);
    void setScale (float newScale);

    /** Destinations 1 to 3 are oscillator pitches: the labels then show note names. */
    void setDestination (int destination);

    /** The controller's value of one step, shown as it is (0..127, never quantised). */
    void setStepValue (int step, int value);

    /** The track's 16 program bytes; a byte of 128 or more shows as "OFF", a missing one as 0. */
    void setStepValues (const juce::Array<juce::uint8>& bytes);

    /** The note name of a value counted in quarter tones: 0 "C0", 1 "C+0", 24 "C1". */
    static juce::String quarterToneNoteName (int value);

    /** Appends one event (step 0..15, or any step number for codes that name none) and sends the
        change message. */
    void postEvent (int code, int step, int value);

    /** The highest value this track's steps may be given: only the first track has "OFF". */
    int highestStepValue() const;

    /** The step whose column holds x (in the track's pixels), or -1 on a boundary or outside. */
    int stepAt (int x) const;

    int getStepValue (int step) const;
    bool showsNoteNames() const { return noteNames; }
    float getXScale() const { return xScale; }
    float getYScale() const { return yScale; }

    /** Where a step's value tag is drawn, in the track's pixels (empty for "OFF" and reset
        steps, which have none). Neighbouring tags never touch. */
    juce::Rectangle<int> valueTagArea (int step) const;

    /** The pictures the painting is made of, for one step value at the current size. */
    juce::Image makeTopCellPicture (int value) const;
    juce::Image makeLabelPicture (int value) const;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    int trackIndex = 0;
    int displayMode = overviewMode;
    int drawMode = slidersMode;
    bool quantize = false;

    juce::Array<int> eventCodes;
    juce::Array<int> eventParams;
    juce::Array<int> eventValues;

private:
    void applyGeometry();
    int quantised (int v) const;
    void setDisplayedValue (int step, int value);
    void setEditedValue (int step, int value);
    void repaintStep (int step);
    void postBegin (int step);
    void postEnd (int step);
    /** Posts `code` for `step`, or for every step when `step` is allSteps. */
    void postGestureEdge (int code, int step);
    void pressTopStrip (int step);
    void pressBars (int step);
    void dragTo (int x, int y);
    int barValueAt (int y) const;
    int cellWidth() const;
    int cellHeight() const;

    void paintGrid (juce::Graphics& g) const;
    void paintStep (juce::Graphics& g, int step, const juce::Image& topCell) const;
    juce::Rectangle<int> columnArea (int step) const;

    std::array<int, stepCount> stepValues {};
    std::array<int, stepCount> dragValues {};
    std::array<int, stepCount> editedValues {};
    std::array<int, stepCount> savedValues {};

    int currentStep = -1;
    bool dragging = false;
    bool noteNames = false;

    /** The steps whose gesture the last press began: a step, allSteps, or -1 for none. */
    int openGestureSteps = -1;

    float scale = 1.0f;
    std::array<int, 4> unscaledBounds {};
    float width = 0.0f;
    float height = 0.0f;
    int stepWidth = 0;
    float xScale = 0.0f;
    float yScale = 0.0f;

    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeqClass)
};
