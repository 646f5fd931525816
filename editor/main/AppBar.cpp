/*
 * Builds the command strip from a table: the constructor makes one tool-bar button for each row of
 * buttonRows, then the channel label, and sets the starting size last. Clicks are not acted on
 * here; buttonFor lets other code find a button by its id. setMessage stores the status text and
 * asks for a repaint, and paint draws that text over the plain fill.
 */
#include "AppBar.h"

#include "editor/setup/MIDI_Setup.h"

namespace
{
constexpr int buttonY = 2;
constexpr int buttonWidth = 50;
constexpr int buttonHeight = 18;

constexpr juce::uint32 barColour = 0xff404040;
constexpr juce::uint32 statusColour = 0xffffffff;
constexpr float statusFontHeight = 13.0f;
}

// The left edges leave little room: at a width of 50, FILE covers 90 to 139 and EDIT starts at
// 141, so a width above 51 would make neighbours overlap.
const AppBar::ButtonRow AppBar::buttonRows[AppBar::buttonCount] = {
    { "BANK", bankCommand, 36 },
    { "FILE", fileCommand, 90 },
    { "EDIT", editCommand, 141 },
    { "MIDI", midiCommand, 192 },
    { "Host", hostCommand, 246 },
    { "Send", sendCommand, 300 },
    { "Recv", recvCommand, 351 },
    { "WRITE", writeCommand, 405 },
};

AppBar::AppBar()
{
    createButtons();
    createChannelLabel();
    setSize (initialWidth, barHeight);
}

AppBar::~AppBar() = default;

void AppBar::createButtons()
{
    for (const auto& row : buttonRows)
    {
        // The array owns the button; adding it as a child component does not pass on ownership.
        auto* button = buttons.add (new PuxBut (row.caption, row.buttonId, PuxBut::toolBarStyle));
        addAndMakeVisible (button);
        button->setStyleAndBounds (row.x, buttonY, buttonWidth, buttonHeight, true);
    }
}

void AppBar::createChannelLabel()
{
    channelLabel = std::make_unique<PuxLabel>();
    channelLabel->setBounds (524, 3, 57, 15);
    channelLabel->setup ({}, "Arial", 12.0f);
    channelLabel->frameMode = PuxLabel::filledAndFramed;
    channelLabel->fillColour = 0xff000000;
    channelLabel->frameColour = 0xff9f9f9f;
    addAndMakeVisible (channelLabel.get());
}

PuxBut* AppBar::buttonFor (int buttonId) const
{
    for (auto* button : buttons)
        if (button->buttonId == buttonId)
            return button;

    return nullptr;
}

juce::String AppBar::onlineText()
{
    return MIDI_Setup::onlineText();
}

juce::String AppBar::offlineText()
{
    return MIDI_Setup::offlineText();
}

void AppBar::setMessage (const juce::String& text)
{
    statusText = text;
    // Covers the bar's full height but only columns 585 to 884, so the buttons are not redrawn.
    repaint (statusArea().getX(), 0, statusArea().getWidth(), getHeight());
}

void AppBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (barColour));

    if (statusText.isEmpty())
        return;

    g.setColour (juce::Colour (statusColour));
    g.setFont (juce::Font ("Arial", statusFontHeight, juce::Font::plain));
    // Cut off rather than shortened: the status words must not change with the window's width.
    g.drawText (statusText, statusArea(), juce::Justification::centredLeft, false);
}
