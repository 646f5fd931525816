/*
 * Turns presses, drags and wheel moves on a row of 16 step columns into queued events, and paints
 * the step values as bars. A press opens a gesture, a drag adds values to it, and the release
 * starts a timer whose callback closes it. Presses and drags only queue a request: stepValues,
 * which painting reads, waits for the owner's answer. editedValues holds the value put in those
 * events, dragValues the last raw value of a drag, and savedValues what the strip brings back.
 * Painting and hit-testing share the sizes that applyGeometry derives, so the bounds must be set
 * before either works.
 */
#include "SeqClass.h"

#include "editor/look/QuorixImages.h"

namespace
{
constexpr float referenceWidth = 522.0f;
constexpr float referenceHeight = 155.0f;

// Reference-frame rows: the strip along the top, and the bar area from value 125 down to 0.
constexpr float stripBottom = 15.0f;
constexpr float barTop = 23.0f;
constexpr int gestureEndDelayMs = 30;

constexpr int highestStepByte = 127;
// Only the first track's steps can rest; the others end at "RST".
constexpr int highestValueOfTrack[] = { 127, 126, 126, 126 };

constexpr juce::uint32 gridColour = 0xff404040;
constexpr juce::uint32 barFill = 0x252287a0;
constexpr juce::uint32 barOutline = 0xff000000;
constexpr juce::uint32 cellEdge = 0xff0d0d0d;
constexpr juce::uint32 topCellInnerEdge = 0xff565656;
constexpr juce::uint32 topCellShadow = 0xff4e4e4e;
constexpr juce::uint32 dimStripText = 0xff007777;
constexpr juce::uint32 litStripText = 0xff00ffff;
constexpr juce::uint32 labelBlue = 0xff4797ee;
constexpr juce::uint32 labelShadow = 0xff0000ff;
constexpr juce::uint32 labelFace = 0xff133254;
constexpr juce::uint32 white = 0xffffffff;
constexpr float tagsWithoutTextBelow = 0.2f;
constexpr int minimumCellGap = 2;

const char* const quarterToneNames[] = { "C", "C+", "C#", "C#+", "D", "D+", "D#", "D#+", "E", "E+", "F", "F+",
                                         "F#", "F#+", "G", "G+", "G#", "G#+", "A", "A+", "A#", "A#+", "B", "B+" };

juce::Image blankPicture (int w, int h)
{
    // A picture with no area could not be drawn into; one black pixel stands in for it.
    if (w <= 0 || h <= 0)
        return juce::Image (juce::Image::RGB, 1, 1, true);

    return juce::Image (juce::Image::RGB, w, h, true);
}

juce::Font labelFont (float xScale)
{
    return juce::Font ("Arial", 11.0f * xScale, juce::Font::plain);
}
}

SeqClass::SeqClass (int index)
    : trackIndex (index)
{
    background = QuorixImages::get ("sequencer_background.png");
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
}

SeqClass::~SeqClass()
{
    stopTimer();
}

//==============================================================================
void SeqClass::setUnscaledBounds (int x, int y, int w, int h)
{
    unscaledBounds = { x, y, w, h };
    applyGeometry();
}

void SeqClass::setScale (float newScale)
{
    scale = newScale;
    applyGeometry();
}

void SeqClass::applyGeometry()
{
    // Sizes are derived from the unscaled bounds each time, so repeated zooming adds up no
    // rounding error. stepWidth drops its fraction: a track 522 pixels wide gives 32.625, so 32,
    // and the 16 columns cover 512 pixels; the rest at the right belongs to no step.
    width = (float) unscaledBounds[2] * scale;
    height = (float) unscaledBounds[3] * scale;
    stepWidth = (int) (width * 0.0625f);
    xScale = width / referenceWidth;
    yScale = height / referenceHeight;

    setBounds ((int) ((float) unscaledBounds[0] * scale), (int) ((float) unscaledBounds[1] * scale),
               (int) width, (int) height);
}

void SeqClass::setDestination (int destination)
{
    const bool pitched = destination >= 1 && destination <= 3;

    if (pitched != noteNames)
    {
        noteNames = pitched;
        repaint();
    }
}

void SeqClass::setStepValue (int step, int value)
{
    if (! juce::isPositiveAndBelow (step, stepCount))
        return;

    const int c = juce::jlimit (0, highestStepByte, value);

    if (c != stepValues[(size_t) step])
    {
        stepValues[(size_t) step] = c;
        repaintStep (step);
    }
}

void SeqClass::setStepValues (const juce::Array<juce::uint8>& bytes)
{
    for (int step = 0; step < stepCount; ++step)
    {
        const int v = juce::jmin ((int) bytes[step], highestStepByte);   // a missing byte reads 0
        stepValues[(size_t) step] = v;
        // A drag still under way then compares with the new values and not with what it drew
        // before they arrived.
        dragValues[(size_t) step] = v;
    }

    repaint();
}

juce::String SeqClass::quarterToneNoteName (int value)
{
    // 24 quarter tones make an octave: 61 gives 61 % 24 = 13, "F#+", and 61 / 24 = 2, so "F#+2". A
    // negative value is raised to 0 first, because its remainder would index before the table.
    const int v = juce::jmax (0, value);
    return juce::String (quarterToneNames[v % 24]) + juce::String (v / 24);
}

int SeqClass::highestStepValue() const
{
    return juce::isPositiveAndBelow (trackIndex, 4) ? highestValueOfTrack[trackIndex] : highestStepByte;
}

int SeqClass::getStepValue (int step) const
{
    return juce::isPositiveAndBelow (step, stepCount) ? stepValues[(size_t) step] : 0;
}

int SeqClass::stepAt (int x) const
{
    // Column boundaries belong to no step, so a press between two bars never picks one by chance.
    if (stepWidth <= 0 || x <= 0 || x % stepWidth == 0)
        return -1;

    // With a stepWidth of 32, x = 33 to 63 gives step 1, while x = 513 gives 16, past the last
    // column, and so -1.
    const int step = x / stepWidth;
    return step < stepCount ? step : -1;
}

//==============================================================================
int SeqClass::quantised (int v) const
{
    if (! quantize)
        return v;

    if (v <= 0)
        return 0;

    // Odd values go down to the even one below, 61 to 60, which leaves whole semitones when values
    // are read as quarter tones.
    return v % 2 == 1 ? v - 1 : v;
}

void SeqClass::setDisplayedValue (int step, int value)
{
    const int c = juce::jlimit (0, highestStepByte, value);

    if (c == stepValues[(size_t) step])
        return;

    stepValues[(size_t) step] = quantised (c);
    repaintStep (step);
}

void SeqClass::setEditedValue (int step, int value)
{
    const int c = juce::jlimit (0, highestStepByte, value);

    if (c == editedValues[(size_t) step])
        return;

    // stepValues stays as it is, so the bar does not move here. Callers read the stored value back
    // for their event, because quantising may have changed the one they passed.
    editedValues[(size_t) step] = quantised (c);
}

juce::Rectangle<int> SeqClass::columnArea (int step) const
{
    const int columnWidth = (int) (width / 16.0f);
    return { columnWidth * step, 0, columnWidth, (int) height };
}

void SeqClass::repaintStep (int step)
{
    // A label may reach one pixel past its column at small zooms.
    repaint (columnArea (step).expanded (1, 0));
}

//==============================================================================
void SeqClass::postEvent (int code, int step, int value)
{
    // The three arrays are parallel, so an event must be added to all of them before the message
    // goes out. Change messages are asynchronous and can merge, so a listener has to expect
    // several events per message. Step 3 is queued as parameter 123, with no track offset yet.
    eventCodes.add (code);
    eventParams.add (step + firstStepParameter);
    eventValues.add (value);
    sendChangeMessage();
}

void SeqClass::postBegin (int step)
{
    postGestureEdge (gestureBegin, step);
}

void SeqClass::postEnd (int step)
{
    postGestureEdge (gestureEnd, step);
}

void SeqClass::postGestureEdge (int code, int step)
{
    if (step == allSteps)
    {
        for (int i = 0; i < stepCount; ++i)
            postEvent (code, i, 0);
    }
    else
    {
        postEvent (code, step, 0);
    }
}

//==============================================================================
void SeqClass::mouseDown (const juce::MouseEvent& event)
{
    // A press that comes before the last release's end was posted closes those gestures first,
    // so every begin still gets its end.
    if (isTimerRunning())
        timerCallback();

    dragging = false;
    openGestureSteps = -1;

    if (displayMode == thumbnailMode)
    {
        postEvent (openRequest, 0, 0);
        return;
    }

    currentStep = stepAt (event.x);

    if (currentStep < 0)
        return;

    if ((float) event.y < stripBottom * yScale)
        pressTopStrip (currentStep);
    else
        pressBars (currentStep);
}

void SeqClass::pressTopStrip (int step)
{
    const int v = stepValues[(size_t) step];
    int next = resetValue;

    // The strip cycles on what the step shows. On the first track 60 goes to 126, then 127, then
    // back to 60; on the others, whose highest value is 126, it goes from 126 straight back to 60.
    // Only an ordinary value is saved, so a step never pressed with one returns to the initial 0.
    if (v == resetValue)
        next = highestStepValue() >= restValue ? restValue : savedValues[(size_t) step];
    else if (v == restValue)
        next = savedValues[(size_t) step];
    else
        savedValues[(size_t) step] = v;

    setEditedValue (step, next);

    postEvent (stripSet, step, editedValues[(size_t) step]);
    // The value is posted inside the gesture, whose end follows from the timer after the release.
    // dragging stays false, so moving on from the strip draws nothing.
    postEvent (gestureBegin, step, 0);
    postEvent (stepValue, step, editedValues[(size_t) step]);
    openGestureSteps = step;
}

void SeqClass::pressBars (int step)
{
    // A pen stroke can cross any column, so it opens a gesture for all 16 steps; sliders mode
    // edits one.
    const int begun = drawMode == penMode ? allSteps : step;

    // The drag compares with what the steps show now: a value set since the last drag (by the
    // strip, the wheel or the host) must not hide the first value drawn over it.
    if (begun == allSteps)
        dragValues = stepValues;
    else
        dragValues[(size_t) step] = stepValues[(size_t) step];

    postBegin (begun);
    dragging = true;
    openGestureSteps = begun;
}

void SeqClass::mouseDrag (const juce::MouseEvent& event)
{
    if (dragging)
        dragTo (event.x, event.y);
}

int SeqClass::barValueAt (int y) const
{
    if (yScale <= 0.0f)
        return 0;

    // Undoes the vertical scale and counts down from the bar top: at yScale 1, y = 23 gives 125, y
    // = 83 gives 65 and y = 148 gives 0. The limit also keeps drags from reaching 126 and 127,
    // which are "RST" and "OFF".
    const float v = (float) highestBarValue - ((float) y / yScale - barTop);
    return (int) juce::jlimit (0.0f, (float) highestBarValue, v);
}

void SeqClass::dragTo (int x, int y)
{
    const int v = barValueAt (y);

    if (drawMode == penMode)
        currentStep = stepAt (x);

    const int step = currentStep;

    // dragValues holds the value before quantising, so moving along one height in a column posts
    // nothing new. In pen mode a pointer on a column boundary gives -1 and is skipped. Only
    // columns where a drag event lands get a value; nothing is filled in between.
    if (step < 0 || v == dragValues[(size_t) step])
        return;

    dragValues[(size_t) step] = v;
    setEditedValue (step, v);
    postEvent (stepValue, step, editedValues[(size_t) step]);
}

void SeqClass::mouseUp (const juce::MouseEvent&)
{
    startTimer (gestureEndDelayMs);
}

void SeqClass::timerCallback()
{
    // JUCE timers repeat, so this one must be stopped to fire once. Clearing openGestureSteps
    // afterwards keeps a second call from posting another end.
    stopTimer();

    if (openGestureSteps >= 0)
        postEnd (openGestureSteps);

    openGestureSteps = -1;
}

void SeqClass::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const int step = stepAt (event.x);

    if (step < 0)
        return;

    currentStep = step;
    // One wheel move is a whole gesture: begin, at most one value, end. At a limit, such as 126 on
    // the second track, begin and end still go out with no value between them.
    postBegin (step);

    const int d = quantize ? 2 : 1;
    const int shown = stepValues[(size_t) step];
    int wanted = -1;

    // Moving up from 125 enters 126 and, on the first track, 127. With quantize on, an odd 61 goes
    // up to 63 and is then stored as 62.
    if (wheel.deltaY > 0.0f && shown + d <= highestStepValue())
        wanted = shown + d;
    else if (wheel.deltaY < 0.0f && shown - d >= 0)
        wanted = shown - d;

    if (wanted >= 0)
    {
        setDisplayedValue (step, wanted);
        postEvent (stepValue, step, stepValues[(size_t) step]);
    }

    postEnd (step);
}

//==============================================================================
int SeqClass::cellWidth() const
{
    // Two pixels at least between neighbouring cells: with the step and the cell widths
    // truncated apart, a small track would otherwise let them run into one another.
    return juce::jmin ((int) (width * 0.0625f - 2.0f * xScale), stepWidth - minimumCellGap);
}

int SeqClass::cellHeight() const
{
    return (int) (13.0f * yScale);
}

juce::Image SeqClass::makeTopCellPicture (int value) const
{
    auto picture = blankPicture ((int) (30.0f * xScale), cellHeight());
    const int w = picture.getWidth();
    const int h = picture.getHeight();
    juce::Graphics g (picture);

    g.setColour (juce::Colour (cellEdge));
    g.drawRect (0, 0, w, h, 1);
    g.setColour (juce::Colour (topCellInnerEdge));
    g.drawRect (1, 1, w - 2, h - 2, 1);
    g.setColour (juce::Colour (topCellShadow));
    g.drawHorizontalLine (h - 1, 2.0f, (float) (w - 1));
    g.drawVerticalLine (w - 2, 2.0f, (float) (h - 1));

    // An ordinary value gives a dim "RST", 126 a lit "RST" and 127 a lit "OFF".
    g.setColour (juce::Colour (value >= resetValue ? litStripText : dimStripText));
    g.setFont (labelFont (xScale));
    g.drawText (value >= restValue ? "OFF" : "RST", 0, 0, w, h, juce::Justification::centred, false);
    return picture;
}

juce::Image SeqClass::makeLabelPicture (int value) const
{
    auto picture = blankPicture (cellWidth(), cellHeight());
    const int w = picture.getWidth();
    const int h = picture.getHeight();
    juce::Graphics g (picture);

    // Too small for a readable number: a plain tag marks the bar's top.
    if (xScale < tagsWithoutTextBelow)
    {
        g.fillAll (juce::Colour (labelBlue));
        return picture;
    }

    g.setColour (juce::Colour (cellEdge));
    g.drawRect (0, 0, w, h, 1);
    g.setColour (juce::Colour (labelBlue));
    g.drawRect (1, 1, w - 2, h - 2, 1);
    g.setColour (juce::Colour (labelShadow));
    g.drawHorizontalLine (h - 2, 2.0f, (float) (w - 1));
    g.drawVerticalLine (w - 2, 2.0f, (float) (h - 1));
    g.setColour (juce::Colour (labelFace));
    g.fillRect (2, 2, w - 4, h - 4);

    g.setColour (juce::Colour (white));
    g.setFont (labelFont (xScale));
    g.drawText (noteNames ? quarterToneNoteName (value) : juce::String (value), 0, 0, w, h,
                juce::Justification::centred, false);
    return picture;
}

void SeqClass::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImage (background, 0, 0, (int) width, (int) height,
                     0, 0, background.getWidth(), background.getHeight());

    paintGrid (g);

    // The three looks of a top cell are built once per paint and shared by the steps; the value
    // labels are made step by step in paintStep.
    const juce::Image topCells[] = { makeTopCellPicture (0), makeTopCellPicture (resetValue),
                                     makeTopCellPicture (restValue) };

    for (int step = 0; step < stepCount; ++step)
    {
        if (! g.clipRegionIntersects (columnArea (step).expanded (2, 0)))
            continue;

        const int v = stepValues[(size_t) step];
        paintStep (g, step, topCells[v == restValue ? 2 : (v == resetValue ? 1 : 0)]);
    }
}

void SeqClass::paintGrid (juce::Graphics& g) const
{
    g.setColour (juce::Colour (gridColour));

    const float left = 3.0f * xScale;
    const float right = width - 6.0f * xScale;
    const bool editView = displayMode == editMode;
    const int firstRow = editView ? 12 : 24;
    const int rowStep = editView ? 3 : 24;
    const int rowEnd = editView ? 180 : 145;

    // The overview lines lie at reference rows 28, 52 and so on to 148, which barValueAt reads as
    // 120, 96 and so on down to 0: one line per 24 values.
    for (int k = firstRow; k < rowEnd; k += rowStep)
        g.drawHorizontalLine ((int) ((float) (k + 4) * yScale), left, right);

    if (! editView)
        return;

    for (int step = 0; step < stepCount; ++step)
    {
        const int x = (int) ((float) (step * stepWidth + stepWidth / 2) + 2.0f * xScale);
        g.drawVerticalLine (x, 30.0f * xScale, height);
    }
}

void SeqClass::paintStep (juce::Graphics& g, int step, const juce::Image& topCell) const
{
    const float u = yScale;
    const int cellW = cellWidth();
    const int cellH = cellHeight();

    g.drawImage (topCell, step * stepWidth + 1, (int) (2.0f * u), cellW, cellH,
                 0, 0, topCell.getWidth(), topCell.getHeight());

    const auto tag = valueTagArea (step);

    if (tag.isEmpty())
        return;

    // The bar runs from the tag's bottom to 5 units above the track's. At scale 1, value 60 has
    // its tag at 82 to 95 and a bar 55 high; value 0 has its tag at the very bottom, which leaves
    // -5 and so no bar.
    const int barY = tag.getBottom();
    const int barH = (int) (height - (float) barY - (float) (int) (5.0f * u));

    if (barH > 0)
    {
        g.setColour (juce::Colour (barFill));
        g.fillRect (tag.getX(), barY, tag.getWidth(), barH);
        g.setColour (juce::Colour (barOutline));
        g.drawRect (tag.getX(), barY, tag.getWidth(), barH, 1);
    }

    g.drawImageAt (makeLabelPicture (stepValues[(size_t) step]), tag.getX(), tag.getY());
}

juce::Rectangle<int> SeqClass::valueTagArea (int step) const
{
    if (! juce::isPositiveAndBelow (step, stepCount))
        return {};

    const int v = stepValues[(size_t) step];

    if (v >= resetValue || cellWidth() <= 0 || cellHeight() <= 0)
        return {};

    const float u = yScale;
    // At the reference height the factor is (155 - 30) / 125 = 1 pixel per value, so 60 puts the
    // tag's top at 65 + 17 = 82. The tag's middle then lies close to the height where barValueAt
    // reads 60.
    const int labelY = (int) ((float) (int) ((float) (highestBarValue - v) * ((height - 30.0f * u) / 125.0f)) + 17.0f * u);
    const int x = (int) ((float) (step * stepWidth) + xScale);
    return { x, labelY, cellWidth(), cellHeight() };
}
