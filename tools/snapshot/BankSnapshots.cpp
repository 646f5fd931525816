/*
 * Draws the bank and write pages off screen, straight from a controller state without an editor
 * around them. Each zoom is put into the state before its pages are built, and the pages are then
 * laid out for the matching editor size. ControlSnapshots has to run first, since the names are
 * appended to its index.
 */
#include "BankSnapshots.h"

#include "TemporaryHome.h"
#include "core/controller/MidiCntrState.h"
#include "editor/pages/BankComp.h"
#include "editor/pages/WriteSnd.h"

namespace
{
const float zooms[] = { 1.0f, 1.2f };

// The pages are translucent veils: show them over the panel's colour, as in the editor.
const juce::Colour pageColour (0xff525252);
}

BankSnapshots::BankSnapshots (const juce::File& outputFolder)
    : output (outputFolder, pageColour)
{
}

void BankSnapshots::renderAll()
{
    {
        // Must exist before renderPages creates the controller state, and outlives it.
        TemporaryHome home;
        renderPages();
    }

    output.appendToIndex();
}

void BankSnapshots::renderPages()
{
    MidiCntrState state;

    for (float zoom : zooms)
    {
        state.editorPrefs.scale = zoom;
        // Zoom 1.2 gives a width of 1429 (1429.2 cut) and a keyboard top of 816, which leaves the
        // bank page 792 high.
        const int width = (int) (1191 * zoom);
        const int keyboardTop = (int) (680 * zoom);

        BankComp bankPage (state);
        bankPage.layout (width, keyboardTop - 24);
        bankPage.grid.fill (PuxGrid::bankMode, 0);
        bankPage.grid.selectedRow = 3;
        output.save (bankPage, "BankComp_bank" + SnapshotFolder::scaleSuffix (zoom));

        bankPage.useLoadedDataSwitch.on = true;
        bankPage.grid.fill (PuxGrid::categoryMode, 24);
        output.save (bankPage, "BankComp_category" + SnapshotFolder::scaleSuffix (zoom));

        WriteSnd writePage (state, 5, 16, state.bankSet.bankList[5]->getProgramName (16), 5);
        writePage.grid.selectedRow = 16;
        // Scrolls to the selected row, which would otherwise depend on the grid's starting
        // position.
        writePage.grid.setFirstVisibleRow (16);
        writePage.layout (width, keyboardTop - 23);
        output.save (writePage, "WriteSnd" + SnapshotFolder::scaleSuffix (zoom));

        writePage.openRename (writePage.display.name);
        output.save (writePage, "WriteSnd_rename" + SnapshotFolder::scaleSuffix (zoom));
    }

    // The widest name there is, selected and not: cut at its column, clear of the category.
    state.bankSet.bankList[0]->setProgramName (1, "WWWWWWWWWWWWWWWW");
    state.bankSet.bankList[0]->setProgramName (2, "WWWWWWWWWWWWWWWW");
    // The loop leaves the scale at 1.2; the page below is laid out for zoom 1, where 680 - 24
    // gives its height of 656.
    state.editorPrefs.scale = 1.0f;
    BankComp bankPage (state);
    bankPage.layout (1191, 656);
    bankPage.grid.fill (PuxGrid::bankMode, 0);
    bankPage.grid.selectedRow = 2;
    output.save (bankPage.grid, "PuxGrid_widest_names");
}
