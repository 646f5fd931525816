/*
 * Hosts the keyboard, velocity bar and wheels on a drawer that slides vertically over its parent.
 * The layout is written in unscaled units; setScale turns it into pixels, first for the drawer and
 * then for the children, and puts the drawer back to closed. A press on the title bar arms a drag,
 * drag events move the drawer within its limits, and the release snaps it and notifies listeners.
 * The children share one controller state, through which the velocity bar's value reaches the
 * piano.
 */
#include "KeyBrd.h"

#include "core/controller/MidiCntrState.h"
#include "editor/look/QuorixImages.h"

namespace
{
constexpr juce::uint32 drawerColour = 0xff252525;
constexpr float overlayOpacity = 0.78f;

constexpr int pitchWheelX = 110;
constexpr int modWheelX = 170;
}

KeyBrd::KeyBrd (MidiCntrState& controller)
    : state (controller),
      titlePicture (QuorixImages::get ("drawer_title.png")),
      slotPicture (QuorixImages::get ("wheel_slot.png")),
      overlayPicture (QuorixImages::get ("drawer_overlay.png"))
{
    // Opaque promises JUCE that paint covers the whole area, which its fillAll with a solid colour
    // does.
    setOpaque (true);

    velocityBar = std::make_unique<VelIndClass> (state);
    addChildComponent (*velocityBar);
    velocityBar->setBounds (35, 38, 70, 120);
    velocityBar->setVelocity (state.editorPrefs.velocity);
    velocityBar->setVisible (true);

    pianoPad = std::make_unique<PianoPad> (state);
    addChildComponent (*pianoPad);
    pianoPad->setScale (scale);
    pianoPad->setVisible (true);

    pitchWheel = std::make_unique<WheelCnt> (state, WheelCnt::centreValue, true);
    pitchWheel->setPosition (pitchWheelX);
    addAndMakeVisible (*pitchWheel);

    modWheel = std::make_unique<WheelCnt> (state, 0, false);
    modWheel->setPosition (modWheelX);
    addAndMakeVisible (*modWheel);
}

KeyBrd::~KeyBrd()
{
    // Detaches the children without deleting them; the unique_ptr members still own them.
    removeAllChildren();
}

juce::Rectangle<int> KeyBrd::scaled (int x, int y, int width, int height) const
{
    // Each value is cut to a whole pixel on its own: at scale 1.5, 35 becomes 52.
    return { (int) ((float) x * scale), (int) ((float) y * scale),
             (int) ((float) width * scale), (int) ((float) height * scale) };
}

void KeyBrd::setScale (float newScale)
{
    // Must come first, since closedTop and scaled read this field.
    scale = newScale;
    setBounds (0, closedTop(), (int) ((float) drawerWidth * scale), (int) ((float) drawerHeight * scale));

    const int parentBottom = getParentComponent() != nullptr ? getParentHeight() : 0;
    // At scale 1 with a parent 702 pixels high this is the larger of 20 and 702 - 680, so 22.
    // Without a parent the second value is negative and the scaled title height wins.
    titleBottom = juce::jmax (scaled (0, 0, 0, titleHeight).getHeight(), parentBottom - closedTop());

    pitchWheel->setScale (scale);
    modWheel->setScale (scale);
    pianoPad->setScale (scale);
    // PianoPad::setScale places the pad at its own default top, so the move below the title bar
    // has to follow it.
    pianoPad->setTopLeftPosition (pianoPad->getX(), titleBottom);
    velocityBar->scale = scale;
    velocityBar->setBounds (scaled (35, 38, 70, 120));

    bringInFront();
}

int KeyBrd::closedTop() const
{
    return (int) ((float) closedTopUnscaled * scale);
}

int KeyBrd::openTop() const
{
    return (int) ((float) openTopUnscaled * scale);
}

int KeyBrd::highestTop() const
{
    return highestTopUnscaled;
}

void KeyBrd::bringInFront()
{
    // Re-raising the flag is what moves the drawer above the other always-on-top pages.
    setAlwaysOnTop (false);
    setAlwaysOnTop (true);
}

//==============================================================================
void KeyBrd::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (drawerColour));
    g.setOpacity (1.0f);

    const auto title = scaled (0, 0, drawerWidth, 0).withHeight (titleBottom);
    g.drawImage (titlePicture, title.getX(), title.getY(), title.getWidth(), title.getHeight(),
                 0, 0, titlePicture.getWidth(), titlePicture.getHeight());

    for (const int slotX : { 109, 169 })
    {
        const auto slot = scaled (slotX, 43, 43, 116);
        g.drawImage (slotPicture, slot.getX(), slot.getY(), slot.getWidth(), slot.getHeight(),
                     0, 0, slotPicture.getWidth(), slotPicture.getHeight());
    }
}

void KeyBrd::paintOverChildren (juce::Graphics& g)
{
    // The strip is wider than the drawer; the component's clipping cuts off the rest.
    const auto overlay = scaled (0, 20, 1440, 40);
    g.setOpacity (overlayOpacity);
    g.drawImage (overlayPicture, overlay.getX(), overlay.getY(), overlay.getWidth(), overlay.getHeight(),
                 0, 0, overlayPicture.getWidth(), overlayPicture.getHeight());
}

//==============================================================================
bool KeyBrd::onTitleBar (int y) const
{
    return y < titleBottom;
}

void KeyBrd::mouseMove (const juce::MouseEvent& event)
{
    setMouseCursor (onTitleBar (event.getPosition().y) ? juce::MouseCursor::UpDownResizeCursor
                                                       : juce::MouseCursor::NormalCursor);
}

void KeyBrd::mouseDown (const juce::MouseEvent& event)
{
    bringInFront();
    dragArmed = false;

    if (onTitleBar (event.getPosition().y))
    {
        dragArmed = true;
        pressY = event.getPosition().y;
    }
}

void KeyBrd::mouseDrag (const juce::MouseEvent& event)
{
    if (! dragArmed)
        return;

    // The pointer's y is relative to where the drawer is now, so the drawer follows the pointer.
    int top = getY() + (event.getPosition().y - pressY);
    top = juce::jmin (top, closedTop());
    top = juce::jmax (top, highestTop());
    setTopLeftPosition (0, top);
}

void KeyBrd::mouseUp (const juce::MouseEvent&)
{
    // Also runs after a plain click, which leaves a closed or open drawer where it is.
    setTopLeftPosition (0, snappedTop (getY()));
    sendChangeMessage();
}

int KeyBrd::snappedTop (int top) const
{
    // At scale 1 this is 86: a top of 595 or more snaps closed to 680, 443 to 594 snaps open to
    // 528, and 442 or less stays.
    const int half = (int) (scale * (float) drawerHeight * 0.5f);

    if (top > closedTop() - half)
        return closedTop();

    if (top > openTop() - half)
        return openTop();

    return top;
}
