/*
 * Paints the about box over a dimmed background and tells its owner by a change message that it
 * may be closed. A mouse press and the timer both end in sendChangeMessage; the panel neither
 * hides nor deletes itself. The pictures are fetched once at construction, so painting just scales
 * and draws them.
 */
#include "AboutPanel.h"

#include "editor/desktop/HostKeyboard.h"
#include "editor/look/QuorixImages.h"

namespace
{
constexpr juce::uint32 dimColour = 0x66050520;
constexpr juce::uint32 creditColour = 0xfffbfbfb;
}

AboutPanel::AboutPanel (const juce::String& versionText, int autoCloseMs)
    : version (versionText),
      boxImage (QuorixImages::get ("about_box.png")),
      logoImage (QuorixImages::get ("about_logo.png"))
{
    if (autoCloseMs > 0)
    {
        autoClosePending = true;
        startTimer (autoCloseMs);
    }
}

AboutPanel::~AboutPanel()
{
    stopTimer();
}

void AboutPanel::timerCallback()
{
    autoClosePending = false;
    // A juce::Timer repeats until stopped, so without this the message would go out again after
    // each interval.
    stopTimer();
    sendChangeMessage();
}

void AboutPanel::mouseDown (const juce::MouseEvent&)
{
    sendChangeMessage();
}

void AboutPanel::paint (juce::Graphics& g)
{
    const int x = boxX;
    const int y = boxY;

    g.fillAll (juce::Colour (dimColour));

    g.setColour (juce::Colours::black);
    // The source rectangle is the whole picture, so a picture of another size is stretched to fill
    // the box.
    g.drawImage (boxImage, x, y, boxWidth, boxHeight, 0, 0, boxImage.getWidth(), boxImage.getHeight());

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font ("Arial", 15.0f, juce::Font::plain));
    g.drawText ("Version: " + version, x + 36, y + 110, 200, 30, juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (creditColour));
    g.setFont (juce::Font ("Arial", 15.0f, juce::Font::bold));
    g.drawText (creditLine, x + 28, y + 228, 412, 30, juce::Justification::centred, true);

    // Partly below the box, on the dimmed editor.
    g.drawImage (logoImage, x + 34, y + 300, 389, 162, 0, 0, logoImage.getWidth(), logoImage.getHeight());
}

void AboutPanel::inputAttemptWhenModal()
{
    HostKeyboard::keepModalDialogInFront();
}
