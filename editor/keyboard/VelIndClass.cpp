/*
 * Shows the note velocity as a vertical bar and lets a mouse drag change it. A press decides
 * whether the drag counts; each drag event then passes a value to setVelocity, which clamps it,
 * stores it here and in the controller's preferences and repaints. The piano reads that preference
 * at each key press, so a new value applies from the next note.
 */
#include "VelIndClass.h"

#include "core/controller/MidiCntrState.h"
#include "editor/look/QuorixImages.h"

namespace
{
constexpr float barTop = 16.0f;
constexpr float barWidth = 15.0f;
constexpr float barHeight = 103.0f;
constexpr float corner = 3.0f;
constexpr float outlineThickness = 1.6f;
constexpr float armedWidth = 40.0f;
constexpr int maxVelocity = 127;

constexpr juce::uint32 barColour = 0x66374c53;
constexpr juce::uint32 coverColour = 0xff101010;
constexpr juce::uint32 outlineColour = 0xff4d5051;
constexpr juce::uint32 numberColour = 0xff76bdd2;
}

VelIndClass::VelIndClass (MidiCntrState& controller)
    : state (controller),
      boxPicture (QuorixImages::get ("velocity_box.png"))
{
    setSize (70, 118);
}

VelIndClass::~VelIndClass() = default;

void VelIndClass::setVelocity (int v)
{
    const int clamped = juce::jlimit (0, maxVelocity, v);

    // Compared after clamping, so a drag past either end causes no further repaints.
    if (clamped == value)
        return;

    value = clamped;
    state.editorPrefs.velocity = clamped;
    repaint (valueArea());
}

juce::Rectangle<int> VelIndClass::valueArea() const
{
    // Covers the bar and the number but leaves out the title above, which does not change.
    return scaled (0, 16, 60, 102);
}

juce::Rectangle<int> VelIndClass::scaled (int x, int y, int width, int height) const
{
    return { (int) ((float) x * scale), (int) ((float) y * scale),
             (int) ((float) width * scale), (int) ((float) height * scale) };
}

//==============================================================================
void VelIndClass::mouseDown (const juce::MouseEvent& event)
{
    // A press in the left 40 unscaled pixels arms the drag, one further right disarms it; neither
    // changes the velocity by itself.
    dragArmed = event.position.x < armedWidth * scale;
}

// y is measured from the component's top: 0 gives 127, 27 gives 100, and 127 or more gives 0.
void VelIndClass::mouseDrag (const juce::MouseEvent& event)
{
    // One step per pixel, unscaled: the gesture feels the same at every zoom.
    if (dragArmed)
        setVelocity (maxVelocity - event.getPosition().y);
}

//==============================================================================
void VelIndClass::paint (juce::Graphics& g)
{
    const auto box = scaled (26, 16, 27, 13);
    g.setOpacity (1.0f);
    g.drawImage (boxPicture, box.getX(), box.getY(), box.getWidth(), box.getHeight(), 0, 0, 27, 13);

    paintBar (g);
    paintTexts (g);
}

void VelIndClass::paintBar (juce::Graphics& g)
{
    const juce::Rectangle<float> bar (0.0f, barTop * scale, barWidth * scale, barHeight * scale);
    const float cornerSize = corner * scale;

    g.setColour (juce::Colour (barColour));
    g.fillRoundedRectangle (bar, cornerSize);

    // The cover hides the upper part of the bar: at scale 1, value 64 gives 63 * 103 / 127, about
    // 51 pixels, and value 127 gives none.
    const float coverHeight = (float) (maxVelocity - value) * barHeight * scale / (float) maxVelocity;
    g.setColour (juce::Colour (coverColour));
    g.fillRoundedRectangle (bar.withHeight (coverHeight), cornerSize);

    g.setColour (juce::Colour (outlineColour));
    // Drawn last, so the cover does not hide the outline.
    g.drawRoundedRectangle (bar, cornerSize, outlineThickness * scale);
}

void VelIndClass::paintTexts (juce::Graphics& g)
{
    g.setColour (juce::Colour (numberColour));
    g.setFont (juce::Font ("Arial", 11.0f * scale, juce::Font::plain));
    g.drawText (value < 0 ? juce::String ("KBD") : juce::String (value), scaled (26, 16, 25, 13),
                juce::Justification::centred, false);

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font ("Arial", 10.0f * scale, juce::Font::plain));
    g.drawText ("Note Velocity", scaled (0, 0, 80, 13), juce::Justification::centredLeft, false);
}
