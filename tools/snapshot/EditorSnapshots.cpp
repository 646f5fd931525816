/*
 * Opens the real plug-in editor at five widths and brings it into 13 scenes, which makes 65 images
 * when every editor opens. One processor serves them all, but each image gets a new editor, so
 * pages opened for one scene are gone in the next. Scenes act through the editor's own commands
 * and pages, and run in one go without returning to the message loop.
 */
#include "EditorSnapshots.h"

#include "TemporaryHome.h"
#include "core/plugin/QuorixAudioProcessor.h"
#include "editor/main/AppBar.h"
#include "editor/main/EditorScale.h"
#include "editor/main/MainComp.h"
#include "editor/window/QuorixAudioProcessorEditor.h"

namespace
{
void openSequencerWithDrawer (MainComp& main)
{
    main.commands.runCommand (EditorPages::sequencerView);
    // Places the keyboard at its open position directly, so the image shows the drawer fully out.
    main.pages.keyboard->setTopLeftPosition (0, main.pages.keyboard->openTop());

    for (const int k : { 12, 16, 19 })
        main.pages.keyboard->pianoPad->showKeyDown (k, 100);
}

// Ticks the scan by hand, since no timer fires while the scenes run. It stops as soon as the page
// reports no connection, and after 20 ticks at the latest, so rendering cannot hang here.
void openScanResult (MainComp& main)
{
    main.dialogs.setScanVisible (true);

    // With no MIDI devices here the scan has nothing to try: it ends on its own ticks.
    for (int tick = 0; tick < 20 && ! main.dialogs.scanPage->notConnected; ++tick)
        main.dialogs.scanPage->timerCallback();
}

void openTransfer (MainComp& main)
{
    // The transfer is started first, then the progress is set by hand to a fixed point, so the
    // overlay looks the same in each run.
    main.transfers.startBankTransfer (SynthTransfers::receiveBank, 1);
    main.transfers.showTransferProgress (1, 64);
}
}

// 1191 is the editor at zoom 1; 452 and 1429 are that width at 0.38 and 1.2, cut to whole pixels.
const int EditorSnapshots::widths[5] = { 452, 700, 1012, 1191, 1429 };

EditorSnapshots::EditorSnapshots (const juce::File& outputFolder)
    : output (outputFolder, juce::Colours::black)
{
}

const std::vector<EditorSnapshots::Scene>& EditorSnapshots::scenes()
{
    // Built at the first call and then shared. The name becomes part of the file name, so it has
    // to be unique.
    static const std::vector<Scene> list {
        { "panel",        [] (MainComp&) {} },
        { "bank",         [] (MainComp& m) { m.commands.runCommand (AppBar::bankCommand); } },
        { "write_rename", [] (MainComp& m) { m.commands.runCommand (AppBar::writeCommand);
                                             m.dialogs.writePage->openRename (m.dialogs.writePage->display.name); } },
        { "midi_setup",   [] (MainComp& m) { m.commands.runCommand (AppBar::midiCommand); } },
        { "scan",         openScanResult },
        { "sequencer",    [] (MainComp& m) { m.commands.runCommand (EditorPages::sequencerView); } },
        { "sequencer_drawer_open", openSequencerWithDrawer },
        { "track",        [] (MainComp& m) { m.commands.runCommand (EditorPages::sequencerView);
                                             m.pages.handleSeqPageCode (SeqPanel::openTrackRequest, 1); } },
        { "zoom_filter",  [] (MainComp& m) { m.pages.showZoomSection (100); } },
        { "zoom_mod",     [] (MainComp& m) { m.pages.showZoomSection (103); } },
        { "about",        [] (MainComp& m) { m.dialogs.setAboutVisible (true, 0); } },
        { "host_dialog",  [] (MainComp& m) { m.commands.runCommand (AppBar::hostCommand); } },
        { "transfer",     openTransfer },
    };

    return list;
}

void EditorSnapshots::renderAll()
{
    {
        TemporaryHome home;
        QuorixAudioProcessor processor;
        // Set before the first editor is created, so that even this one opens as if the plug-in
        // had been opened before.
        processor.state.controllerSettings.firstOpenDone = true;

        for (const int width : widths)
        {
            for (const auto& scene : scenes())
            {
                // The size must be in the processor before createEditor, so that the new editor
                // can open with it.
                processor.editorWidth = width;
                processor.editorHeight = EditorScale::heightForWidth (width);
                std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
                auto* window = dynamic_cast<QuorixAudioProcessorEditor*> (editor.get());

                if (window == nullptr)
                {
                    // Counts the failure and goes on with the next scene; the unique_ptr frees the
                    // editor.
                    ++output.failed;
                    continue;
                }

                scene.open (*window->mainComp);
                // The name carries the size the window really has, not the one asked for.
                const auto size = juce::String (window->getWidth()) + "x" + juce::String (window->getHeight());
                output.save (*window, "Editor_" + juce::String (scene.name) + "_" + size);
            }
        }
    }

    output.appendToIndex();
}
