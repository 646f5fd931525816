/*
 * Turns drags on an envelope graph into attack, decay, sustain and release values and reports them
 * to its listeners. A press picks a handle and remembers the values at that moment; each drag
 * works out new values from that start, rebuilds the corners and outline, and reports. The release
 * only starts a timer, whose callback closes the gesture, unless a new press closes it sooner.
 * Listeners learn the kind of a report from changeKind, which the next report overwrites.
 */
#include "Envel.h"

#include "editor/look/QuorixImages.h"

#include <cmath>

namespace
{
// Measured in unscaled pixels to each side of a corner, so a handle is a little under 14 pixels
// wide.
constexpr float handleReach = 7.0f;
constexpr double pixelsPerValueStep = 1.5;
constexpr int gestureEndDelayMs = 100;

constexpr juce::uint32 fillColour = 0xff5f4405;
constexpr juce::uint32 outlineColour = 0xffc9910e;
constexpr float outlineThickness = 1.1f;
constexpr float glassOpacity = 0.3f;

// Rounds to the nearest step in either direction: 10 pixels are 6.67 steps and give 7, and -10
// give -7.
int stepsFor (int pixels)
{
    return (int) std::lround (pixels / pixelsPerValueStep);
}
}

Envel::Envel()
    : backgroundImage (QuorixImages::get ("envelope_background.png")),
      glassImage (QuorixImages::get ("glass.png"))
{
    // Painting is served from a cached picture, so new values show only after repaint as well as
    // updatePath.
    setBufferedToImage (true);
    updatePath();
}

Envel::~Envel()
{
    stopTimer();
}

void Envel::updatePath()
{
    // The value 127 spans 48 pixels. With y growing downwards, the base lies at 16 + 54 = 70, so a
    // sustain of 127 puts the plateau at 22, still 6 pixels below the peak at 16.
    const float a = pixelsPerUnit;
    const float base = originY + graphHeight;
    const float plateau = base - a * sustain;

    corners[0] = { originX, base };
    corners[1] = { corners[0].x + a * attack, originY };
    corners[2] = { corners[1].x + a * decay, plateau };
    // The plateau length is in value units too: 100 units are about 37.8 pixels, whatever the four
    // values are.
    corners[3] = { corners[2].x + a * plateauLength, plateau };
    corners[4] = { corners[3].x + a * release, base };

    outline.clear();
    outline.startNewSubPath (corners[0] * scale);

    for (size_t i = 1; i < corners.size(); ++i)
        outline.lineTo (corners[i] * scale);

    outline.closeSubPath();
}

juce::Point<float> Envel::getCorner (int index) const
{
    if (index < 0 || index >= (int) corners.size())
        return {};

    return corners[(size_t) index];
}

bool Envel::within (float low, int v, float high) const
{
    // The limits are unscaled and v is in component pixels. At scale 2, a peak at x 64 reaches
    // from 57 to 71, so pixels 115 to 141 hit it; the limits themselves do not.
    return low * scale < (float) v && (float) v < high * scale;
}

int Envel::handleAt (int x, int y) const
{
    const auto& peak = corners[1];
    const auto& decayEnd = corners[2];
    const auto& sustainEnd = corners[3];
    const auto& end = corners[4];

    // The peak is tested first because the areas can overlap: with decay 0 and sustain 127 the
    // plateau starts just 6 pixels below it.
    if (within (peak.x - handleReach, x, peak.x + handleReach) && within (peak.y - handleReach, y, peak.y + handleReach))
        return attackPeak;

    // The release end comes before the plateau, which covers it when release is short.
    if (within (end.x - handleReach, x, end.x + handleReach) && within (end.y - handleReach, y, end.y + handleReach))
        return releaseEnd;

    // The whole plateau can be grabbed, not only its two ends.
    if (within (decayEnd.x - handleReach, x, sustainEnd.x + handleReach) && within (decayEnd.y - handleReach, y, decayEnd.y + handleReach))
        return sustainPlateau;

    return noHandle;
}

//==============================================================================
void Envel::mouseMove (const juce::MouseEvent& event)
{
    const bool overHandle = handleAt (event.x, event.y) != noHandle;
    setMouseCursor (overHandle ? juce::MouseCursor::CrosshairCursor : juce::MouseCursor::NormalCursor);
}

void Envel::mouseDown (const juce::MouseEvent& event)
{
    // The last release's end, still waiting, comes before whatever this press begins.
    if (isTimerRunning())
        endGesture();

    // Cleared before the right-button and miss exits, so that drags after such a press change
    // nothing.
    dragging = false;

    if (event.mods.isRightButtonDown())
    {
        report (100);
        return;
    }

    grabbedHandle = handleAt (event.x, event.y);

    if (grabbedHandle == noHandle)
        return;

    pressX = event.x;
    pressY = event.y;
    dragging = true;
    // Drags are measured from these values and the press position, so rounding does not build up
    // over many small moves.
    startValues = { attack, decay, sustain, release };
    gestureOpen = true;
    reportEdge (67);
}

void Envel::mouseDrag (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() || ! dragging)
        return;

    text = " ";

    // Both moves must run, and in this order: the horizontal one assigns the text and the vertical
    // one appends to it, giving "30 , 45" for decay 30 and sustain 45.
    const bool movedAcross = moveHorizontally (event.x);
    const bool movedUpOrDown = moveVertically (event.y);

    if (! (movedAcross || movedUpOrDown))
        return;

    // Values set from outside may carry fractions. They are dropped before the path is rebuilt and
    // the report sent, so that graph, text and listeners agree.
    attack = std::trunc (attack);
    decay = std::trunc (decay);
    sustain = std::trunc (sustain);
    release = std::trunc (release);

    updatePath();
    repaint();
    report (1);
}

bool Envel::moveHorizontally (int x)
{
    if (x == lastX)
        return false;

    lastX = x;
    const int dx = stepsFor (x - pressX);

    float* field = nullptr;
    float start = 0.0f;

    if (grabbedHandle == attackPeak)      { field = &attack;  start = startValues.attack; }
    if (grabbedHandle == sustainPlateau)  { field = &decay;   start = startValues.decay; }
    if (grabbedHandle == releaseEnd)      { field = &release; start = startValues.release; }

    // From a start of 120, 15 pixels to the right are 10 steps, and 130 is held at 127. Moves that
    // leave the value unchanged count as no change, so no report follows.
    if (field == nullptr || ! store (*field, juce::jlimit (0.0f, maxTime, start + (float) dx)))
        return false;

    text = juce::String ((int) *field);
    return true;
}

bool Envel::moveVertically (int y)
{
    if (y == lastY)
        return false;

    lastY = y;

    if (grabbedHandle != sustainPlateau)
        return false;

    // Reversed, since y grows downwards: 9 pixels up raise sustain by 6.
    const int dy = stepsFor (pressY - y);

    if (! store (sustain, juce::jlimit (0.0f, maxSustain, startValues.sustain + (float) dy)))
        return false;

    text << " , " << juce::String ((int) sustain);
    return true;
}

bool Envel::store (float& field, float newValue)
{
    if (field == newValue)
        return false;

    field = newValue;
    return true;
}

void Envel::mouseUp (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;

    // The text stays on screen after the release, until the next press. A press that missed
    // every handle began nothing, so it ends nothing.
    if (gestureOpen)
        startTimer (gestureEndDelayMs);
}

void Envel::timerCallback()
{
    endGesture();
}

void Envel::endGesture()
{
    // The timer would repeat, so it is stopped first. The open flag is cleared before the report
    // because listeners run inside it and must find the gesture already closed.
    stopTimer();

    if (! gestureOpen)
        return;

    gestureOpen = false;
    reportEdge (66);
}

void Envel::report (int kind)
{
    // This message is delivered later, and several waiting ones merge into one, so listeners
    // should read the current values and not count reports.
    changeKind = kind;
    sendChangeMessage();
}

void Envel::reportEdge (int kind)
{
    // A waiting report has to go out before changeKind is overwritten; otherwise its listeners
    // would read the edge's kind in place of their own.
    dispatchPendingMessages();
    changeKind = kind;
    sendSynchronousChangeMessage();
}

//==============================================================================
juce::Rectangle<int> Envel::scaled (float x, float y, float width, float height) const
{
    // Fractions are cut off: at scale 1.5 a height of 73 becomes 109.
    return { (int) (x * scale), (int) (y * scale), (int) (width * scale), (int) (height * scale) };
}

void Envel::resized()
{
    // The scale is not derived from the size. Set it before the bounds, or call updatePath
    // afterwards, or the outline keeps the old scale.
    updatePath();
}

void Envel::paint (juce::Graphics& g)
{
    const auto pictureArea = scaled (4, 5, 218, 73);

    g.drawImage (backgroundImage, pictureArea.getX(), pictureArea.getY(), pictureArea.getWidth(), pictureArea.getHeight(),
                 0, 0, 218, 73);

    g.setColour (juce::Colour (fillColour));
    g.fillPath (outline);

    g.setColour (juce::Colour (outlineColour));
    g.strokePath (outline, juce::PathStrokeType (outlineThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    if (dragging)
    {
        // Placed at the pointer's own pixels, so it follows the hand at every scale.
        const auto textArea = juce::Rectangle<int> (lastX + 5, juce::jmax (lastY, 15),
                                                    (int) (200 * scale), (int) (20 * scale));
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font ("Arial", 11.0f, juce::Font::plain));
        g.drawText (text, textArea, juce::Justification::topLeft);
    }

    // The source rectangle is the background's, larger than the glass: the glass keeps the
    // background's scale and covers its top-left part.
    g.setColour (juce::Colours::black.withAlpha (glassOpacity));
    g.drawImage (glassImage, pictureArea.getX(), pictureArea.getY(), pictureArea.getWidth(), pictureArea.getHeight(),
                 0, 0, 218, 73);
}
