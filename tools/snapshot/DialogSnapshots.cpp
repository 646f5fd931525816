#include "DialogSnapshots.h"

#include "AboutPanel.h"
#include "MIDI_Setup.h"
#include "MIDI_scan.h"
#include "MidiCntrState.h"
#include "ProgBar.h"
#include "RateSlider.h"
#include "UpdHostCont.h"

#include <cstdlib>

namespace
{
constexpr int editorWidth = 1191;
constexpr int editorHeight = 700;

// The dialogs dim what lies behind them: show them over the editor's page colour.
const juce::Colour pageColour (0xff525252);

/** HOME pointed at a fresh temporary folder while it lives. */
class TemporaryHome
{
public:
    TemporaryHome()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("quorix-dialog-home", "", false))
    {
        if (const char* home = std::getenv ("HOME"))
            previous = home;

        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
        unsetenv ("XDG_DATA_HOME");
    }

    ~TemporaryHome()
    {
        setenv ("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

private:
    juce::File folder;
    juce::String previous;
};
}

DialogSnapshots::DialogSnapshots (const juce::File& outputFolder)
    : folder (outputFolder)
{
}

void DialogSnapshots::renderAll()
{
    renderSetupPage();
    renderSlider();
    renderScanPages();
    renderSmallDialogs();

    if (! folder.getChildFile ("index.txt").appendText (names.joinIntoString ("\n") + "\n"))
        ++failed;
}

void DialogSnapshots::renderSetupPage()
{
    MIDI_Setup page;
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
    save (page, "MIDI_Setup");
}

void DialogSnapshots::renderSlider()
{
    RateSlider slider;
    slider.showValue (250);
    save (slider, "RateSlider_250");

    slider.showValue (1000);
    slider.rightLit = true;
    save (slider, "RateSlider_max_plus_held");

    slider.showValue (0);
    slider.rightLit = false;
    slider.leftLit = true;
    save (slider, "RateSlider_zero_minus_held");
}

void DialogSnapshots::renderScanPages()
{
    TemporaryHome home;
    MidiCntrState state;

    {
        MIDI_scan scan (state);
        scan.notConnected = true;
        scan.hostLink.setVisible (true);
        scan.setBounds (scan.pageBounds);
        save (scan, "MIDI_scan_not_connected");
    }

    {
        MIDI_scan scan (state);
        state.globals.clear();
        state.globals.insertMultiple (0, 1, 110);
        scan.checkGlobalSettings();
        save (scan, "MIDI_scan_warning");
    }
}

void DialogSnapshots::renderSmallDialogs()
{
    AboutPanel about (MidiCntrState::versionText(), 0);
    about.setSize (editorWidth, editorHeight);
    save (about, "AboutPanel");

    UpdHostCont host (12, "Sim 1:013       ", editorWidth, editorHeight);
    save (host, "UpdHostCont");

    ProgBar progress (editorWidth, editorHeight);
    progress.showProgress (64, "U2:64");
    save (progress, "ProgBar_64");
}

void DialogSnapshots::save (juce::Component& component, const juce::String& name)
{
    if (component.getWidth() <= 0 || component.getHeight() <= 0)
    {
        ++failed;
        return;
    }

    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (pageColour);
        g.drawImageAt (component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f), 0, 0);
    }

    const auto fileName = name + ".png";
    const auto file = folder.getChildFile (fileName);
    file.deleteFile();

    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;

    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
    {
        ++failed;
        return;
    }

    ++written;
    names.add (fileName);
}
