#include "BankSnapshots.h"

#include "BankComp.h"
#include "MidiCntrState.h"
#include "WriteSnd.h"

#include <cstdlib>

namespace
{
const float zooms[] = { 1.0f, 1.2f };

juce::String scaleSuffix (float zoom)
{
    return "_s" + juce::String (zoom, 2);
}
}

BankSnapshots::BankSnapshots (const juce::File& outputFolder)
    : folder (outputFolder)
{
}

void BankSnapshots::renderAll()
{
    // The controller reads and writes its files under HOME: give it a throwaway one.
    const juce::String previousHome = std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "";
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("quorix-snapshot-home", "", false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    renderPages();

    setenv ("HOME", previousHome.toRawUTF8(), 1);
    home.deleteRecursively();

    if (! folder.getChildFile ("index.txt").appendText (names.joinIntoString ("\n") + "\n"))
        ++failed;
}

void BankSnapshots::renderPages()
{
    MidiCntrState state;

    for (float zoom : zooms)
    {
        state.scale = zoom;
        const int width = (int) (1191 * zoom);
        const int keyboardTop = (int) (680 * zoom);

        BankComp bankPage (state);
        bankPage.layout (width, keyboardTop - 24);
        bankPage.grid.fill (PuxGrid::bankMode, 0);
        bankPage.grid.selectedRow = 3;
        save (bankPage, "BankComp_bank" + scaleSuffix (zoom));

        bankPage.useLoadedDataSwitch.on = true;
        bankPage.grid.fill (PuxGrid::categoryMode, 24);
        save (bankPage, "BankComp_category" + scaleSuffix (zoom));

        WriteSnd writePage (state, 5, 16, state.bankList[5]->getProgramName (16), 5);
        writePage.grid.selectedRow = 16;
        writePage.grid.setFirstVisibleRow (16);
        writePage.layout (width, keyboardTop - 23);
        save (writePage, "WriteSnd" + scaleSuffix (zoom));

        writePage.openRename (writePage.display.name);
        save (writePage, "WriteSnd_rename" + scaleSuffix (zoom));
    }
}

void BankSnapshots::save (juce::Component& component, const juce::String& name)
{
    // The pages are translucent veils: show them over the panel's colour, as in the editor.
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
