#include "MainComp.h"

#include "core/controller/MidiCntrState.h"
#include "core/files/SettingsEntry.h"
#include "editor/desktop/KeyboardFocusPolicy.h"
#include "editor/look/QuorixImages.h"

namespace
{
constexpr int stripSourceWidth = 33;
constexpr int stripSourceHeight = 682;
constexpr float stripWidth = 28.0f;
}

MainComp::MainComp (MidiCntrState& controller)
    : state (controller),
      pages (*this, controller),
      dialogs (*this, controller, pages),
      transfers (*this, controller),
      programClipboard (controller),
      files (*this, controller),
      menus (*this, controller, pages, dialogs, transfers, programClipboard, files,
             [this] (int bank) { loadBankFile (bank); }),
      commands (controller, pages, dialogs, transfers, menus),
      events (pages, dialogs, transfers),
      eventWatcher (controller.events, [this] { handleAsyncUpdate(); })
{
    buildPages();

    leftPicture = QuorixImages::get ("edge_left.png");
    rightPicture = QuorixImages::get ("edge_right.png");

    // The probe's off-line event, posted above, waits for the next event after these two.
    state.addListener (this);
    eventWatcher.start (eventWatchMs);

    layoutPages();

    // Settings that held nothing usable: look for the synthesizer's ports, unless an earlier
    // editor's scan is still marked as running, which only gets forgotten.
    if (state.controllerSettings.settingsInvalid && ! state.link.online)
        dialogs.setScanVisible (! state.editorPrefs.scanMode);

    state.editorPrefs.editorReady = true;
}

MainComp::~MainComp()
{
    eventWatcher.stop();
    state.removeListener (this);

    cancelPendingUpdate();

    transfers.leaveModalState();
    dialogs.leaveModalState();

    pages.release();
    dialogs.release();
    transfers.release();
    programClipboard.clear();
    leftPicture = {};
    rightPicture = {};
}

//==================================================================================================
// Construction and layout

void MainComp::childrenChanged()
{
    KeyboardFocusPolicy::leaveKeysToHost (*this);
}

void MainComp::buildPages()
{
    // A transfer left running by an earlier editor goes on without an overlay.
    state.link.transferShown = false;
    state.link.bulkReceive = false;

    pages.build();

    state.link.forgetNrpnNumber();

    pages.refreshAll();

    setSize (designWidth, designHeight);

    if (! state.controllerSettings.firstOpenDone)
        dialogs.setAboutVisible (true, aboutAutoCloseMs);

    state.controllerSettings.firstOpenDone = true;

    // Not yet a listener: the off-line event waits in the queue and is shown with the next one.
    state.probeConnection();
}

EditorScale MainComp::editorScale() const
{
    return EditorScale (state.editorPrefs.scale);
}

PageArea MainComp::pageArea() const
{
    return PageArea (getWidth(), pages.keyboardTop());
}

int MainComp::designHeightOfWindow() const
{
    return juce::jmax ((int) designHeight, editorScale().toDesignCovering (getHeight()));
}

void MainComp::placeOverlay (juce::Component& overlay) const
{
    overlay.setBounds (0, 0, designWidth, designHeightOfWindow());
    editorScale().apply (overlay);
}

void MainComp::layoutPages()
{
    state.editorPrefs.scale = (float) getWidth() / (float) designWidth;

    pages.layoutBars (getWidth());
    const auto area = pageArea();

    dialogs.layout (area);
    transfers.layout();
    // Shown or not: a zoom opened later, or still open, covers the page area at this scale.
    pages.placeZoom (area);
    pages.layoutViews (area);
}

void MainComp::resized()
{
    if (! state.editorPrefs.editorReady)
        return;

    layoutPages();
    state.controllerSettings.settings.set (SettingsEntry::editorWidth, juce::String (getWidth()));
    state.controllerSettings.settings.set (SettingsEntry::editorHeight, juce::String (getHeight()));
}

juce::Rectangle<int> MainComp::leftStripBounds() const
{
    const float s = state.editorPrefs.scale;
    return { 0, 0, (int) (stripWidth * s), (int) (700.0f * s) };
}

juce::Rectangle<int> MainComp::rightStripBounds() const
{
    const float s = state.editorPrefs.scale;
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
// The controller's events and the children's messages

void MainComp::midiCntrStateChanged (MidiCntrState*)
{
    // On the message thread, with the controller's lock held: the queue is drained after the
    // code that posted has finished.
    triggerAsyncUpdate();
}

void MainComp::handleAsyncUpdate()
{
    for (const auto code : state.takeEvents())
        events.handleStateEvent (code);
}

void MainComp::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    commands.dispatch (source);
}

void MainComp::loadBankFile (int bank)
{
    files.loadBankFile (bank, [this]
    {
        if (pages.bankPageOpen())
            pages.refillBankGrid();
    });
}
