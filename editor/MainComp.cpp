#include "MainComp.h"

#include "QuorixImages.h"

namespace
{
constexpr int stripSourceWidth = 33;
constexpr int stripSourceHeight = 682;
constexpr float stripWidth = 28.0f;

constexpr int settingsWidthEntry = 6;
constexpr int settingsHeightEntry = 7;

constexpr juce::uint32 kindParameter = 0x100;
constexpr juce::uint32 kindReloaded = 0x110;
constexpr juce::uint32 kindOnline = 0x120;
constexpr juce::uint32 kindOffline = 0x130;
constexpr juce::uint32 kindTransferFinished = 0x160;
constexpr juce::uint32 kindTransferProgress = 0x170;
constexpr juce::uint32 kindBankChanged = 0x190;
}

MainComp::MainComp (MidiCntrState& controller)
    : state (controller)
{
    buildPages();

    leftPicture = QuorixImages::get ("edge_left.png");
    rightPicture = QuorixImages::get ("edge_right.png");

    {
        const juce::ScopedLock sl (state.lock);
        state.listeners.addIfNotAlreadyThere (this);
    }

    layoutPages();
    state.editorReady = true;
}

MainComp::~MainComp()
{
    {
        const juce::ScopedLock sl (state.lock);
        state.listeners.removeAllInstancesOf (this);
    }

    cancelPendingUpdate();
    appBar.reset();
    leftPicture = {};
    rightPicture = {};
}

//==================================================================================================
void MainComp::buildPages()
{
    // A transfer left running by an earlier editor goes on without an overlay.
    state.transferShown = false;
    state.bulkReceive = false;

    appBar = std::make_unique<AppBar>();
    addAndMakeVisible (appBar.get());
    appBar->setBounds (0, 0, designWidth, barHeight);
    appBar->addChangeListener (this);
    appBar->channelLabel->addChangeListener (this);

    for (auto* button : appBar->buttons)
        button->addChangeListener (this);

    setChannelLabel (state.channel);

    state.rxNrpnMsb = 255;
    state.rxNrpnLsb = 255;
    viewMode = synthView;

    setSize (designWidth, designHeight);

    state.firstOpenDone = true;

    // Not yet a listener: the off-line event waits in the queue and is shown with the next one.
    state.probeConnection();
}

void MainComp::layoutPages()
{
    const int width = getWidth();
    state.scale = (float) width / (float) designWidth;

    appBar->setBounds (appBar->getX(), appBar->getY(), width, barHeight);
}

void MainComp::resized()
{
    if (! state.editorReady)
        return;

    layoutPages();
    state.settings.set (settingsWidthEntry, juce::String (getWidth()));
    state.settings.set (settingsHeightEntry, juce::String (getHeight()));
}

juce::Rectangle<int> MainComp::leftStripBounds() const
{
    const float s = state.scale;
    return { 0, 0, (int) (stripWidth * s), (int) (700.0f * s) };
}

juce::Rectangle<int> MainComp::rightStripBounds() const
{
    const float s = state.scale;
    return leftStripBounds().withX ((int) ((float) getWidth() - stripWidth * s));
}

void MainComp::paintOverChildren (juce::Graphics& g)
{
    const auto left = leftStripBounds();
    const auto right = rightStripBounds();

    g.setOpacity (1.0f);
    g.drawImage (leftPicture, left.getX(), left.getY(), left.getWidth(), left.getHeight(),
                 0, 0, stripSourceWidth, stripSourceHeight, false);
    g.drawImage (rightPicture, right.getX(), right.getY(), right.getWidth(), right.getHeight(),
                 0, 0, stripSourceWidth, stripSourceHeight, false);
}

//==================================================================================================
void MainComp::midiCntrStateChanged (MidiCntrState*)
{
    // Any thread, with the controller's lock held: only hand over to the message thread.
    triggerAsyncUpdate();
}

void MainComp::handleAsyncUpdate()
{
    for (const auto code : state.takeEvents())
        handleStateEvent (code);
}

void MainComp::handleStateEvent (juce::uint32 code)
{
    switch (eventKind (code))
    {
        case kindOnline:  onLine(); break;
        case kindOffline: offLine(); break;
        default: break;
    }
}

void MainComp::onLine()
{
    appBar->setMessage (onlineText());
}

void MainComp::offLine()
{
    appBar->setMessage (offlineText());
}

//==================================================================================================
void MainComp::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    dispatchBarMessage (source);
}

bool MainComp::dispatchBarMessage (juce::ChangeBroadcaster* source)
{
    for (auto* button : appBar->buttons)
    {
        if (source == button)
        {
            runCommand (button->buttonId);
            return true;
        }
    }

    return false;
}

void MainComp::runCommand (int commandId)
{
    switch (commandId)
    {
        case AppBar::recvCommand: state.sendRequest (6, 0, 0); break;
        default: break;
    }
}

void MainComp::setChannelLabel (int channelNumber)
{
    appBar->channelLabel->setText ("Chan: " + juce::String (channelNumber));
}
