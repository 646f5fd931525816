#include "PanelSnapshots.h"

#include "EditorPanel.h"
#include "MidiCntrState.h"
#include "SeqPanel.h"

#include <cstdlib>

namespace
{
const float zooms[] = { 1.0f, 0.38f, 1.2f };
const int zoomedSections[] = { 0, 3, 6, 7 };

/** HOME pointed at a fresh temporary folder while it lives. */
class TemporaryHome
{
public:
    TemporaryHome()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("quorix-snapshot-home", "", false))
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

PanelSnapshots::PanelSnapshots (const juce::File& outputFolder)
    : folder (outputFolder)
{
}

void PanelSnapshots::renderAll()
{
    TemporaryHome home;

    {
        MidiCntrState state;

        for (float zoom : zooms)
        {
            EditorPanel panel (state);
            panel.setScale (zoom);
            panel.setSize ((int) (EditorPanel::panelWidth * zoom), (int) (EditorPanel::panelHeight * zoom));
            panel.refreshAll();
            save (panel, "EditorPanel_s" + juce::String (zoom, 2));
        }

        for (int section : zoomedSections)
        {
            EditorPanel zoomPanel (state);
            zoomPanel.showSection (section, EditorPanel::panelWidth);
            zoomPanel.refreshAll();
            zoomPanel.setVisible (true);
            save (zoomPanel, "EditorPanel_zoom" + juce::String (section));
        }

        // Bars of every height on the sequencer tracks, with a reset and a rest at the ends.
        for (int step = 0; step < 64; ++step)
            state.workingBank->setEditBufferByte (120 + step, step % 16 == 15 ? 126 + step / 48 : (step * 7) % 126);

        for (float zoom : zooms)
        {
            SeqPanel page (state);
            page.setScale (zoom);
            page.setSize ((int) (1148 * zoom), (int) (684 * zoom));
            page.refreshFromProgram();
            save (page, "SeqPanel_s" + juce::String (zoom, 2));

            page.openTrackEditor (1);
            save (page, "SeqPanel_track2_s" + juce::String (zoom, 2));
        }
    }

    const auto index = folder.getChildFile ("index.txt");

    if (! index.appendText (names.joinIntoString ("\n") + "\n"))
        ++failed;
}

void PanelSnapshots::save (juce::Component& component, const juce::String& name)
{
    // The zoom panel's veil is translucent: show it over the page colour, as in the editor.
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff525252));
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
