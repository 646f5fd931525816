/*
 * Pictures the synthesizer panel and the sequencer page without a window, from one controller
 * whose edit buffer both read. Each picture follows the same path: build the component, set scale
 * and size, refresh it from the controller, then hand it to the output folder. The panels are
 * drawn before the sequencer bytes (120 to 183) are overwritten, so they show the buffer as it was
 * at the start.
 */
#include "PanelSnapshots.h"

#include "TemporaryHome.h"
#include "core/controller/MidiCntrState.h"
#include "editor/panel/EditorPanel.h"
#include "editor/sequencer/SeqPanel.h"

namespace
{
const float zooms[] = { 1.0f, 0.38f, 1.2f };
const int zoomedSections[] = { 0, 3, 6, 7 };

// The zoom panel's veil is translucent: show it over the page colour, as in the editor.
const juce::Colour pageColour (0xff525252);
}

PanelSnapshots::PanelSnapshots (const juce::File& outputFolder)
    : output (outputFolder, pageColour)
{
}

void PanelSnapshots::renderAll()
{
    // Declared ahead of the controller, whose inner block ends first, so the controller is gone
    // before the home folder is deleted.
    TemporaryHome home;

    {
        MidiCntrState state;

        for (float zoom : zooms)
        {
            EditorPanel panel (state);
            panel.setScale (zoom);
            panel.setSize ((int) (EditorPanel::panelWidth * zoom), (int) (EditorPanel::panelHeight * zoom));
            panel.refreshAll();
            output.save (panel, "EditorPanel" + SnapshotFolder::scaleSuffix (zoom));
        }

        for (int section : zoomedSections)
        {
            EditorPanel zoomPanel (state);
            zoomPanel.showSection (section, EditorPanel::panelWidth);
            zoomPanel.refreshAll();
            zoomPanel.setVisible (true);
            output.save (zoomPanel, "EditorPanel_zoom" + juce::String (section));
        }

        // Bars of every height on the sequencer tracks, with a reset and a rest at the ends.
        for (int step = 0; step < 64; ++step)
            state.bankSet.workingBank->setEditBufferByte (120 + step, step % 16 == 15 ? 126 + step / 48 : (step * 7) % 126);

        for (float zoom : zooms)
        {
            SeqPanel page (state);
            page.setScale (zoom);
            // The cast drops fractions: at zoom 0.38 the page is 436 x 259, from 436.24 x 259.92.
            page.setSize ((int) (1148 * zoom), (int) (684 * zoom));
            page.refreshFromProgram();
            output.save (page, "SeqPanel" + SnapshotFolder::scaleSuffix (zoom));

            // The same page serves both pictures, so the plain layout must be saved before the
            // track editor opens.
            page.openTrackEditor (1);
            output.save (page, "SeqPanel_track2" + SnapshotFolder::scaleSuffix (zoom));
        }
    }

    output.appendToIndex();
}
