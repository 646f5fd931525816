/*
 * Puts the setup page, the latency slider, the scan pages and the small dialogs into chosen states
 * by hand and saves each as an image. Only the scan pages need a controller, so the temporary home
 * is limited to them. The names are appended last, to an index that must already have been
 * started.
 */
#include "DialogSnapshots.h"

#include "TemporaryHome.h"
#include "core/controller/MidiCntrState.h"
#include "editor/controls/RateSlider.h"
#include "editor/dialogs/AboutPanel.h"
#include "editor/dialogs/ProgBar.h"
#include "editor/dialogs/UpdHostCont.h"
#include "editor/setup/MIDI_Setup.h"
#include "editor/setup/MIDI_scan.h"

namespace
{
constexpr int editorWidth = 1191;
constexpr int editorHeight = 700;

// The dialogs dim what lies behind them: show them over the editor's page colour.
const juce::Colour pageColour (0xff525252);
}

DialogSnapshots::DialogSnapshots (const juce::File& outputFolder)
    : output (outputFolder, pageColour)
{
}

void DialogSnapshots::renderAll()
{
    renderSetupPage();
    renderSlider();
    renderScanPages();
    renderSmallDialogs();

    output.appendToIndex();
}

void DialogSnapshots::renderSetupPage()
{
    MIDI_Setup page;
    // Made-up port names, with the choices and open flags set by hand, show connected ports on a
    // machine that has none.
    page.setPortNames ({ "USB MIDI Interface", "Keyboard" }, { "USB MIDI Interface" });
    page.inChoice = 1;
    page.inOpen = true;
    page.outChoice = 1;
    page.outOpen = true;
    page.thruHostToOutCheck.ticked = true;
    page.clockCheck.ticked = true;
    page.layout (editorWidth, editorHeight);
    page.statusLabel.setText ("DSI:  MOPHO X4 ON-LINE");
    page.showClockMode (1);
    page.latencyPanel->setLatency (0, 1, { 0, 25, 0, 0, 0, 0, 0 });
    output.save (page, "MIDI_Setup");
}

void DialogSnapshots::renderSlider()
{
    RateSlider slider;
    slider.showValue (250);
    output.save (slider, "RateSlider_250");

    slider.showValue (1000);
    slider.rightLit = true;
    output.save (slider, "RateSlider_max_plus_held");

    slider.showValue (0);
    // The slider is reused, so the right button's light has to go out before the left one is lit.
    slider.rightLit = false;
    slider.leftLit = true;
    output.save (slider, "RateSlider_zero_minus_held");
}

void DialogSnapshots::renderScanPages()
{
    // Declared before the state, so the home exists when the state is created and is removed after
    // it.
    TemporaryHome home;
    MidiCntrState state;

    {
        MIDI_scan scan (state);
        // Sets the outcome directly in place of running the scan.
        scan.notConnected = true;
        scan.hostLink.setVisible (true);
        scan.setBounds (scan.pageBounds);
        output.save (scan, "MIDI_scan_not_connected");
    }

    {
        MIDI_scan scan (state);
        state.link.globals.clear();
        // Exactly 110 settings, all 1, replace whatever the list held; checkGlobalSettings then
        // judges them as if a synth had sent them.
        state.link.globals.insertMultiple (0, 1, 110);
        scan.checkGlobalSettings();
        output.save (scan, "MIDI_scan_warning");
    }
}

void DialogSnapshots::renderSmallDialogs()
{
    // The about box, like the dialogs below, gets the full editor size, because it also dims the
    // area around its box.
    AboutPanel about (ControllerSettings::versionText(), 0);
    about.setSize (editorWidth, editorHeight);
    output.save (about, "AboutPanel");

    // The name is padded with blanks to 16 characters.
    UpdHostCont host (12, "Sim 1:013       ", editorWidth, editorHeight);
    output.save (host, "UpdHostCont");

    ProgBar progress (editorWidth, editorHeight);
    progress.showProgress (64, "U2:64");
    output.save (progress, "ProgBar_64");
}
