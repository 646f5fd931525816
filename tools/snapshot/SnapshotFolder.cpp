/*
 * Turns components and ready-made images into PNG files and keeps the tally that the callers
 * report. Components are first flattened onto the background, then take the same path as images,
 * where success adds to the name list and failure only to the count. The index is written from
 * that list, so it must come after the last save.
 */
#include "SnapshotFolder.h"

SnapshotFolder::SnapshotFolder (const juce::File& outputFolder, juce::Colour backgroundColour)
    : folder (outputFolder), background (backgroundColour)
{
}

juce::String SnapshotFolder::scaleSuffix (float scale)
{
    return "_s" + juce::String (scale, 2);
}

void SnapshotFolder::save (juce::Component& component, const juce::String& name)
{
    if (component.getWidth() <= 0 || component.getHeight() <= 0)
    {
        // Without an area there is nothing to render; the name stays out of the index.
        ++failed;
        return;
    }

    // Translucent parts show as they do in the editor, over what lies behind them there.
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (background);
        g.drawImageAt (component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f), 0, 0);
    }

    saveImage (image, name);
}

void SnapshotFolder::saveImage (const juce::Image& image, const juce::String& name)
{
    const auto fileName = name + ".png";
    const auto file = folder.getChildFile (fileName);
    // A JUCE file stream appends to an existing file, so an old picture would otherwise stay in
    // front.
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

void SnapshotFolder::replaceIndex()
{
    if (! folder.getChildFile ("index.txt").replaceWithText (names.joinIntoString ("\n") + "\n"))
        ++failed;
}

void SnapshotFolder::appendToIndex()
{
    if (! folder.getChildFile ("index.txt").appendText (names.joinIntoString ("\n") + "\n"))
        ++failed;
}
