/*
 * Builds each control alone, sets its state by hand and saves what it paints, so no window, user
 * or synth is needed. File names are put together from control, state and, for controls drawn at
 * several zooms, a scale suffix. The index is replaced after the last image, so this class has to
 * run before the snapshot classes that append to it.
 */
#include "ControlSnapshots.h"

#include "core/model/ParDes.h"
#include "editor/controls/Check_But.h"
#include "editor/controls/Envel.h"
#include "editor/controls/LCD_Comp.h"
#include "editor/controls/PuxBut.h"
#include "editor/controls/PuxCont.h"
#include "editor/controls/PuxLabel.h"
#include "editor/controls/SwitchLED.h"

namespace
{
const float zooms[] = { 1.0f, 0.38f, 1.2f };

// The colour of the panel's boxes, on which most controls stand.
const juce::Colour boxColour (0xff303030);
}

ControlSnapshots::ControlSnapshots (const juce::File& outputFolder)
    : output (outputFolder, boxColour)
{
}

void ControlSnapshots::renderAll()
{
    renderButtons();
    renderCheckBoxes();
    renderLabels();
    renderLeds();
    renderParameterControls();
    renderEnvelopes();
    renderDisplays();

    output.replaceIndex();
}

//==============================================================================
juce::MouseEvent ControlSnapshots::leftButtonEvent (juce::Component& target, juce::Point<float> position,
                                                    juce::Point<float> pressPosition)
{
    // Positions are relative to target, which is both the event's component and its originator.
    // The event goes straight to a handler, without a real mouse, and one time serves for both
    // press and event.
    const auto now = juce::Time::getCurrentTime();

    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                             &target, &target, now, pressPosition, now, 1, false);
}

//==============================================================================
void ControlSnapshots::renderButtons()
{
    struct ButtonCase
    {
        const char* caption;
        int style;
        int width;
        int height;
        const char* name;
    };

    const ButtonCase cases[] = {
        { "Clock In", 1, 110, 20, "PuxBut_check" },
        { "SEQUENCER", 5, 96, 24, "PuxBut_flat" },
        { "EDIT", 130, 80, 20, "PuxBut_toolbar" },
        { "BANK U1", 135, 80, 20, "PuxBut_tab" },
        { "OK", 140, 90, 24, "PuxBut_dialog" },
    };

    for (const auto& c : cases)
    {
        for (float zoom : zooms)
        {
            // Owners that scale their page scale the button's size and font themselves.
            PuxBut button (c.caption, 1, c.style);
            // Sizes are cut to whole pixels: 110 x 20 becomes 41 x 7 at zoom 0.38 and 132 x 24 at
            // 1.2.
            button.setStyleAndBounds (0, 0, (int) (c.width * zoom), (int) (c.height * zoom), true);
            button.fontHeight *= zoom;

            const auto name = juce::String (c.name) + SnapshotFolder::scaleSuffix (zoom);
            output.save (button, name + "_released");

            // Only styles 1 and 5 get the two extra images, which makes 9 images per zoom and 27
            // in all.
            if (c.style == 1 || c.style == 5)
            {
                button.ticked = true;
                output.save (button, name + "_ticked");
                // Cleared so that the next image shows a press on an unticked button.
                button.ticked = false;
                button.pressed = true;
                output.save (button, name + "_pressed");
            }
        }
    }
}

void ControlSnapshots::renderCheckBoxes()
{
    const char* states[] = { "unticked", "ticked", "pressed" };

    for (int state = 0; state < 3; ++state)
    {
        Check_But box;
        box.setLabel ("Use Loaded Data", 5, 30, 13.0f);
        // State 0 sets neither flag, 1 only the tick, 2 both: unlike the buttons above, the
        // pressed box is also ticked.
        box.ticked = state >= 1;
        box.pressed = state == 2;

        // The box's parent draws the label beside it.
        juce::Image image (juce::Image::ARGB, 260, 25, true);
        juce::Graphics g (image);
        g.fillAll (boxColour);
        g.drawImageAt (box.createComponentSnapshot (box.getLocalBounds(), true, 1.0f), box.getX(), box.getY());
        box.paintLabel (g);

        // The picture is put together here from box and label, so it is saved as an image and not
        // as a component.
        output.saveImage (image, juce::String ("Check_But_") + states[state]);
    }
}

void ControlSnapshots::renderLabels()
{
    for (int mode = 0; mode <= 2; ++mode)
    {
        PuxLabel label;
        label.setup ("Synth on line", "Arial", 14.0f);
        label.setSize (140, 22);
        // One image for each frame mode from 0 to 2, with the same opaque colours, so that only
        // the frame treatment differs.
        label.frameMode = mode;
        label.fillColour = 0xff000000;
        label.frameColour = 0xff808080;

        output.save (label, "PuxLabel_frame" + juce::String (mode));
    }
}

void ControlSnapshots::renderLeds()
{
    for (bool on : { false, true })
    {
        SwitchLED led ("Show categories", 12.0f);
        led.setSize (160, 18);
        led.on = on;

        output.save (led, on ? "SwitchLED_on" : "SwitchLED_off");
    }
}

//==============================================================================
void ControlSnapshots::renderParameterControl (int style, int minValue, int maxValue, int displayCode,
                                               int value, const juce::String& label, int width, int height,
                                               const juce::String& name)
{
    for (float zoom : zooms)
    {
        PuxCont control;
        // Width and height are those at zoom 1; setScale below receives the zoom, so callers pass
        // unscaled sizes.
        control.setup (0, label, 0, 16, width, height, minValue, maxValue, style, displayCode);
        // -1 lies outside the ranges used here, so the value set next differs from the one held,
        // even when it is 0.
        control.value = -1;
        // The text comes from the same display code that setup received, so number and wording
        // belong together.
        control.setValue (value, ParDes::valueText (displayCode, value));
        control.setScale (zoom);

        output.save (control, name + SnapshotFolder::scaleSuffix (zoom));
    }
}

void ControlSnapshots::renderParameterControls()
{
    // Both ends of the range, the first step above the minimum and a value near the middle.
    for (int value : { 0, 1, 63, 127 })
        renderParameterControl (3, 0, 127, 222, value, "Resonance", 65, 64, "PuxCont_knob_v" + juce::String (value));

    // 140 is the exact middle of 30 to 250, as 60 is of 0 to 120 below: this shows a range that
    // does not start at 0.
    renderParameterControl (3, 30, 250, 0, 140, "BPM", 65, 64, "PuxCont_knob_tempo140");
    renderParameterControl (3, 0, 120, 778, 60, "Osc 1 Freq", 65, 64, "PuxCont_knob_freq60");

    for (int value : { 0, 1 })
    {
        renderParameterControl (1, 0, 1, 333, value, "Sync Osc 2->1", 105, 20, "PuxCont_switch_v" + juce::String (value));
        renderParameterControl (101, 0, 1, 333, value, "4 Pole", 65, 45, "PuxCont_centredswitch_v" + juce::String (value));
    }

    for (int value : { 0, 3 })
        renderParameterControl (0, 0, 3, 11, value, "Glide Mode", 100, 32, "PuxCont_menu_v" + juce::String (value));
}

//==============================================================================
void ControlSnapshots::renderEnvelopes()
{
    struct EnvelopeCase
    {
        float value;
        const char* name;
    };

    const EnvelopeCase cases[] = { { 30.0f, "default" }, { 0.0f, "zero" }, { 127.0f, "full" } };

    for (float zoom : zooms)
    {
        for (const auto& c : cases)
        {
            Envel graph;
            graph.scale = zoom;
            // 226 x 82 becomes 85 x 31 at zoom 0.38 and 271 x 98 at 1.2.
            graph.setSize ((int) (226 * zoom), (int) (82 * zoom));
            graph.attack = graph.decay = graph.sustain = graph.release = c.value;
            // The stages are written directly into the fields, so the curve has to be rebuilt
            // before it is painted.
            graph.updatePath();

            output.save (graph, juce::String ("Envel_") + c.name + SnapshotFolder::scaleSuffix (zoom));
        }

        // Holding the plateau, moved up and right: the values show beside the pointer.
        Envel graph;
        graph.scale = zoom;
        graph.setSize ((int) (226 * zoom), (int) (82 * zoom));

        // The press point scales with the graph but the drag distance does not: at zoom 0.38 the
        // pointer goes from (22.8, 22.42) to (34.8, 7.42), at 1.2 from (72, 70.8) to (84, 55.8).
        const auto press = juce::Point<float> (60.0f, 59.0f) * zoom;
        const auto moved = press + juce::Point<float> (12.0f, -15.0f);
        graph.mouseDown (leftButtonEvent (graph, press, press));
        // The drag carries the original press point, so the graph can measure the movement from
        // there. No mouse-up follows, which leaves the graph held for the image.
        graph.mouseDrag (leftButtonEvent (graph, moved, press));

        output.save (graph, "Envel_dragging" + SnapshotFolder::scaleSuffix (zoom));
        graph.stopTimer();
    }
}

void ControlSnapshots::renderDisplays()
{
    for (float zoom : zooms)
    {
        LCD_Comp display;
        display.scale = zoom;
        display.setSize ((int) (180 * zoom), (int) (43 * zoom));

        display.setProgram (0, 0, 4, "Fat Bass", ParDes::categoryName (4));
        output.save (display, "LCD_Comp_short" + SnapshotFolder::scaleSuffix (zoom));

        // The same display is used again with higher numbers and a 17-character name, to show how
        // long text fits.
        display.setProgram (7, 127, 25, "Wide Detuned Lead", ParDes::categoryName (25));
        output.save (display, "LCD_Comp_long" + SnapshotFolder::scaleSuffix (zoom));
    }
}
