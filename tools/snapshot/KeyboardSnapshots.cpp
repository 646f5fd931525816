#include "KeyboardSnapshots.h"

#include "TemporaryHome.h"
#include "core/controller/MidiCntrState.h"
#include "editor/keyboard/KeyBrd.h"

namespace
{
const float zooms[] = { 1.0f, 0.38f, 1.2f };

// The drawer is opaque; its parts are shown on the drawer's own colour.
const juce::Colour drawerColour (0xff252525);

/** Keys held from the screen (C, E, G of the lowest octave, a black key beside them) and keys
    shown from received notes, soft and loud, white and black. */
void showSomeKeysDown (PianoPad& pad)
{
    for (const int k : { 0, 4, 7, 6 })
        pad.keyState[(size_t) k] = PianoPad::pressedState;

    pad.showKeyDown (24, 1);
    pad.showKeyDown (30, 100);
    pad.showKeyDown (60, 127);
    pad.repaint();
}
}

KeyboardSnapshots::KeyboardSnapshots (const juce::File& outputFolder)
    : output (outputFolder, drawerColour)
{
}

void KeyboardSnapshots::renderAll()
{
    {
        TemporaryHome home;
        renderDrawers();
        renderParts();
    }

    output.appendToIndex();
}

void KeyboardSnapshots::renderDrawers()
{
    MidiCntrState state;

    for (float zoom : zooms)
    {
        KeyBrd drawer (state);
        drawer.setScale (zoom);
        output.save (drawer, "KeyBrd" + SnapshotFolder::scaleSuffix (zoom));

        showSomeKeysDown (*drawer.pianoPad);
        drawer.velocityBar->setVelocity (37);
        drawer.pitchWheel->setValue (100, false);
        drawer.modWheel->setValue (90, false);
        output.save (drawer, "KeyBrd_playing" + SnapshotFolder::scaleSuffix (zoom));
    }
}

void KeyboardSnapshots::renderParts()
{
    MidiCntrState state;
    KeyBrd drawer (state);
    drawer.setScale (1.0f);

    for (const int velocity : { 0, 127, -1 })
    {
        auto& bar = *drawer.velocityBar;
        bar.value = velocity;   // -1 is what the bar shows before it has a velocity: "KBD"
        output.save (bar, "VelIndClass_" + (velocity < 0 ? juce::String ("kbd") : juce::String (velocity)));
    }

    for (const int value : { 0, 127 })
    {
        drawer.pitchWheel->setValue (value, false);
        output.save (*drawer.pitchWheel, "WheelCnt_pitch_" + juce::String (value));
        drawer.modWheel->setValue (value, false);
        output.save (*drawer.modWheel, "WheelCnt_mod_" + juce::String (value));
    }

    showSomeKeysDown (*drawer.pianoPad);
    output.save (*drawer.pianoPad, "PianoPad_keys_down");
}
