/*
 * Builds the editor's pages, fits them to the window and turns the controller's queued event codes
 * into changes on screen. Construction creates the children, fills them from the controller's
 * state and only then starts listening. From there two paths run: a resize stores a new scale and
 * places the children from it, and a queued code is split into a kind and data fields and passed
 * to one handler. Both depend on the shared controller state, above all `scale`, `editorReady` and
 * the event queue. The layout code reads the stored scale and the drawer's position, so both must
 * be current before pages are placed.
 */
#include "MainComp.h"

#include "GuardedMenu.h"
#include "KeyboardFocusPolicy.h"
#include "MidiSetupCommands.h"
#include "ParDes.h"
#include "QuorixImages.h"

namespace
{
constexpr int stripSourceWidth = 33;
constexpr int stripSourceHeight = 682;
constexpr float stripWidth = 28.0f;
constexpr int settingsWidthEntry = 6;
constexpr int settingsHeightEntry = 7;
// The kinds are compared with the result of eventKind(), which clears the lowest four bits, so a
// new kind must end in a zero hex digit or its case can never match. Those from 0x100 up lie above
// the range of MIDI status bytes and cannot collide with them.
constexpr juce::uint32 kindNoteOff = 0x80;
constexpr juce::uint32 kindNoteOn = 0x90;
constexpr juce::uint32 kindController = 0xB0;
constexpr juce::uint32 kindPitchBend = 0xE0;
constexpr juce::uint32 kindParameter = 0x100;
constexpr juce::uint32 kindReloaded = 0x110;
constexpr juce::uint32 kindOnline = 0x120;
constexpr juce::uint32 kindOffline = 0x130;
constexpr juce::uint32 kindTransferFinished = 0x160;
constexpr juce::uint32 kindTransferProgress = 0x170;
constexpr juce::uint32 kindBankChanged = 0x190;
constexpr int firstStepParameter = 120;
constexpr int lastStepParameter = 183;
constexpr int stepsPerTrack = 16;
constexpr int firstSequencerParameter = 95;
// The synthesizer panel as a miniature beside the sequencer page: 456 / 1191 of its size.
constexpr float miniatureScale = 0.38287154f;
}

MainComp::MainComp (MidiCntrState& controller)
    : state (controller),
      eventWatcher (controller.events, [this] { handleAsyncUpdate(); })
{
    // Both callbacks are set before buildPages(), so they are in place for anything that is opened
    // while the pages are built.
    menuPresenter = [this] (const juce::PopupMenu& menu, juce::Component* target, MenuChoice chosen)
    {
        GuardedMenu::show (menu, *this, target, std::move (chosen));
    };
    fileChooser = [this] (int kind, FileChoice chosen) { openFileDialog (kind, std::move (chosen)); };

    buildPages();

    leftPicture = QuorixImages::get ("edge_left.png");
    rightPicture = QuorixImages::get ("edge_right.png");

    // The probe's off-line event, posted above, waits for the next event after these two.
    state.addListener (this);
    eventWatcher.start (eventWatchMs);

    layoutPages();

    // Settings that held nothing usable: look for the synthesizer's ports, unless an earlier
    // editor's scan is still marked as running, which only gets forgotten.
    if (state.settingsInvalid && ! state.online)
        setScanVisible (! state.scanMode);

    // Until this flag is set, resized() returns without placing anything or storing a size. That
    // is why the constructor calls layoutPages() itself instead of relying on the setSize() in
    // buildPages().
    state.editorReady = true;
}

MainComp::~MainComp()
{
    // The event sources go first: the watcher's callback captures `this`, and an update that is
    // still pending would reach handlers that use the pages destroyed below.
    eventWatcher.stop();
    state.removeListener (this);

    cancelPendingUpdate();

    // Modal dialogs leave their modal state while they still exist; the resets below then delete
    // them.
    if (progressBar != nullptr)
        progressBar->exitModalState (0);

    if (aboutPage != nullptr)
        aboutPage->exitModalState (0);

    if (hostProgramDialog != nullptr)
        hostProgramDialog->exitModalState (0);

    appBar.reset();
    synthPanel.reset();
    seqPage.reset();
    bankPage.reset();
    keyboard.reset();
    setupPage.reset();
    scanPage.reset();
    aboutPage.reset();
    hostProgramDialog.reset();
    writePage.reset();
    transmitter.reset();
    progressBar.reset();
    clipboard.reset();
    zoomPanel.reset();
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
    state.transferShown = false;
    state.bulkReceive = false;

    buildBankPage();
    buildPanels();
    buildSequencerPage();
    buildKeyboard();
    buildAppBar();

    // 255 cannot be a MIDI data byte, which ends at 127, so neither half can be mistaken for part
    // of a received NRPN number.
    state.rxNrpnMsb = 255;
    state.rxNrpnLsb = 255;
    viewMode = synthView;

    synthPanel->sequencerButton->addChangeListener (this);
    synthPanel->lcd->addChangeListener (this);
    seqPage->programButton->addChangeListener (this);

    // This needs both panels and the sequencer page, so it has to stay after the build calls.
    refreshAll();

    setSize (designWidth, designHeight);

    // The about page opens by itself only for the first editor of a controller and closes after
    // 2000 ms. The flag lives in the controller because this component is made anew at each
    // opening.
    if (! state.firstOpenDone)
        setAboutVisible (true, aboutAutoCloseMs);

    state.firstOpenDone = true;

    // Not yet a listener: the off-line event waits in the queue and is shown with the next one.
    state.probeConnection();
}

void MainComp::buildBankPage()
{
    bankPage = std::make_unique<BankComp> (state);
    // Added hidden, and before the other pages, so it starts at the bottom of the stacking order.
    // layoutBankPage() has to raise it when it is to be seen.
    addChildComponent (bankPage.get());
    bankPage->addChangeListener (this);
    bankPage->okButton.addChangeListener (this);
}

void MainComp::buildPanels()
{
    synthPanel = std::make_unique<EditorPanel> (state);
    addChildComponent (synthPanel.get());
    synthPanel->addChangeListener (this);
    synthPanel->setVisible (true);

    zoomPanel = std::make_unique<EditorPanel> (state);
    addChildComponent (zoomPanel.get());
}

void MainComp::buildSequencerPage()
{
    seqPage = std::make_unique<SeqPanel> (state);
    addChildComponent (seqPage.get());
    seqPage->addChangeListener (this);
}

void MainComp::buildKeyboard()
{
    keyboard = std::make_unique<KeyBrd> (state);
    addChildComponent (keyboard.get());
    keyboard->addChangeListener (this);
    keyboard->setAlwaysOnTop (true);
    keyboard->setVisible (true);
}

void MainComp::buildAppBar()
{
    appBar = std::make_unique<AppBar>();
    addAndMakeVisible (appBar.get());
    // This fixes the bar's origin; later layouts reuse its x and y and change only the width.
    appBar->setBounds (0, 0, designWidth, barHeight);
    appBar->addChangeListener (this);
    appBar->channelLabel->addChangeListener (this);

    for (auto* button : appBar->buttons)
        button->addChangeListener (this);

    setChannelLabel (state.channel);
}

int MainComp::keyboardTop() const
{
    return keyboard->getY();
}

PageArea MainComp::pageArea() const
{
    return PageArea (getWidth(), keyboardTop());
}

int MainComp::designHeightOfWindow() const
{
    // A window 1191 pixels wide and 650 high has scale 1 and covers about 650 design units, so the
    // result is 700 and an overlay is never laid out shorter than its design.
    return juce::jmax ((int) designHeight, editorScale().toDesignCovering (getHeight()));
}

void MainComp::layoutPages()
{
    const int width = getWidth();
    // Stored before anything is placed, because editorScale() and the strip rectangles read it
    // back. A window 2382 pixels wide gives 2.0.
    state.scale = (float) width / (float) designWidth;

    // The bar keeps its design pixels at every size; only its width follows the window.
    appBar->setBounds (appBar->getX(), appBar->getY(), width, barHeight);
    // The drawer is scaled before pageArea() is called, since the page area ends at the drawer's
    // top edge. In the other order the pages would be fitted to the drawer's previous position.
    keyboard->setScale (state.scale);
    const auto pages = pageArea();

    if (writeShown && writePage != nullptr)
        layoutWritePage();

    layoutOverlays();

    if (bankPageShown)
        layoutBankPage (pages);
    else if (viewMode == synthView)
        layoutSynthView (pages);

    // Tested separately from the chain above: with the bank page open over the sequencer view both
    // layouts run, and this later one decides the synthesizer panel's bounds.
    if (viewMode == sequencerView)
        layoutSequencerView (pages);
}

void MainComp::placeOverlay (juce::Component& overlay) const
{
    // The bounds are in design units and the transform brings them to window size: at scale 2, an
    // overlay of 1191 x 700 covers 2382 x 1400 pixels.
    overlay.setBounds (0, 0, designWidth, designHeightOfWindow());
    editorScale().apply (overlay);
}

void MainComp::placeZoom()
{
    const auto pages = pageArea();
    zoomPanel->setBounds (0, barHeight, designWidth, pages.designHeightWithin());
    pages.apply (*zoomPanel);
}

void MainComp::layoutOverlays()
{
    const auto pages = pageArea();

    if (state.hostSlotDialogOpen && hostProgramDialog != nullptr)
        placeOverlay (*hostProgramDialog);

    // The setup page reaches from the bar to the window's bottom, over the drawer.
    if (setupShown && setupPage != nullptr)
    {
        // Position is kept and only the size is renewed, so whoever creates the page must place it
        // first.
        setupPage->setBounds (setupPage->getX(), setupPage->getY(), designWidth, pages.designHeightDownTo (getHeight()));
        pages.apply (*setupPage);
    }

    if (aboutPage != nullptr)
        placeOverlay (*aboutPage);

    if (progressBar != nullptr)
        placeOverlay (*progressBar);

    if (scanPage != nullptr)
        pages.apply (*scanPage);

    // Shown or not: a zoom opened later, or still open, covers the page area at this scale.
    placeZoom();
}

void MainComp::layoutWritePage()
{
    const auto pages = pageArea();
    writePage->layout (designWidth, pages.designHeightWithin());
    pages.apply (*writePage);
}

void MainComp::layoutBankPage (const PageArea& pages)
{
    // The panel's top strip stays in sight, dimmed, behind the upper part of the bank page.
    synthPanel->setBounds (pages.bounds.withHeight (pages.scale.toPixels (164)));
    synthPanel->setScale (pages.scale.scale);
    bankPage->layout (designWidth, pages.designHeightWithin() - 1);
    pages.apply (*bankPage);
    // JUCE ignores setAlwaysOnTop() when the flag does not change, and raises the component when
    // it is switched on. Clearing it first therefore brings the page to the front at every layout,
    // even above siblings that are also always on top.
    bankPage->setAlwaysOnTop (false);
    bankPage->setAlwaysOnTop (true);
}

void MainComp::layoutSynthView (const PageArea& pages)
{
    seqPage->setVisible (false);
    synthPanel->setBounds (pages.bounds);
    synthPanel->setScale (pages.scale.scale);
    // Only the miniature beside the sequencer page floats above the others; left floating, the
    // full panel would cover the zoomed section for good.
    synthPanel->setAlwaysOnTop (false);
    synthPanel->setVisible (true);
}

void MainComp::layoutSequencerView (const PageArea& pages)
{
    const float s = pages.scale.scale;
    seqPage->setBounds (pages.bounds);

    // The page has two ways of scaling, one for its single-track editing view and one for the full
    // page; the one that matches `trackView` must be called.
    if (seqPage->trackView)
        seqPage->setEditScale (s);
    else
        seqPage->setScale (s);

    seqPage->setVisible (true);
    synthPanel->setBounds (pages.toPixels ({ 700, 200, 456, 264 }));

    // In the track view the miniature gets its bounds but is neither scaled, raised nor made
    // visible here.
    if (seqPage->trackView)
        return;

    // The factors multiply: at page scale 1 the 1191-pixel panel shrinks to 456 pixels, the width
    // of the rectangle set above.
    synthPanel->setScale (s * miniatureScale);
    synthPanel->setAlwaysOnTop (true);
    synthPanel->setVisible (true);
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
    // At width 1191 the scale is 1, so the strip starts at 1163 and its 28 pixels end at the
    // window's right edge.
    return leftStripBounds().withX ((int) ((float) getWidth() - stripWidth * s));
}

void MainComp::paintOverChildren (juce::Graphics& g)
{
    const auto left = leftStripBounds();
    const auto right = rightStripBounds();

    // drawImage() uses the context's current opacity, so it is set to full before the strips are
    // drawn.
    g.setOpacity (1.0f);
    g.drawImage (leftPicture, left.getX(), left.getY(), left.getWidth(), left.getHeight(),
                 0, 0, stripSourceWidth, stripSourceHeight, false);
    g.drawImage (rightPicture, right.getX(), right.getY(), right.getWidth(), right.getHeight(),
                 0, 0, stripSourceWidth, stripSourceHeight, false);
}

//==================================================================================================
// Controller events

void MainComp::midiCntrStateChanged (MidiCntrState*)
{
    // On the message thread, with the controller's lock held: the queue is drained after the
    // code that posted has finished.
    triggerAsyncUpdate();
}

// Reached both from triggerAsyncUpdate() and from the watcher. JUCE merges repeated triggers into
// one call, so one run has to work through every code it is handed; an empty queue does nothing.
void MainComp::handleAsyncUpdate()
{
    for (const auto code : state.takeEvents())
        handleStateEvent (code);
}

void MainComp::handleStateEvent (juce::uint32 code)
{
    // Channel-style events pack two 7-bit fields. Code 0x09001E64 has kind 0x90, `hi` 60 and `lo`
    // 100: note 60 at velocity 100. A note-off carries its note in `lo` instead.
    const int hi = (int) ((code >> 7) & 0x7F);
    const int lo = (int) (code & 0x7F);

    switch (eventKind (code))
    {
        case kindNoteOff:    showNoteOff (lo); break;
        case kindNoteOn:     showNoteOn (hi, lo); break;
        case kindController: showController (hi, lo); break;
        case kindPitchBend:  showPitchBend (hi); break;
        // Parameter events use two full bytes rather than 7-bit fields, so values above 127
        // survive. In 0x10005FC8 the index is 95 and the value 200.
        case kindParameter:  showParameterChange ((int) ((code >> 8) & 0xFF), (int) (code & 0xFF)); break;
        case kindReloaded:   refreshAll(); break;
        case kindOnline:     onLine(); break;
        case kindOffline:    offLine(); break;
        case kindTransferFinished: endTransfer(); break;
        case kindTransferProgress: showTransferProgress ((int) ((code >> 8) & 0xFF), (int) (code & 0xFF)); break;
        case kindBankChanged:      refillBankGrid(); break;
        default: break;
    }
}

void MainComp::refreshAll()
{
    showProgramOnDisplay();
    synthPanel->refreshAll();
    zoomPanel->refreshAll();
    seqPage->refreshFromProgram();
}

void MainComp::showProgramOnDisplay()
{
    const int category = editBufferCategory();
    synthPanel->lcd->setProgram (state.midiBank, state.midiProgram, category,
                                 state.workingBank->getEditBufferName(), ParDes::categoryName (category));
}

// Indices below `controlCount` belong to panel controls, and those from 95 up also appear on the
// sequencer page. Indices 120 to 183 are sequencer steps when they are not panel controls;
// anything else is ignored.
void MainComp::showParameterChange (int index, int value)
{
    if (index < EditorPanel::controlCount)
    {
        synthPanel->showParameterValue (index, value);
        zoomPanel->showParameterValueInZoom (index, value);

        if (index >= firstSequencerParameter)
            seqPage->updateControl (*synthPanel->controls[index], value);
    }
    else if (index >= firstStepParameter && index <= lastStepParameter)
    {
        showSequencerStep (index, value);
    }
}

void MainComp::showSequencerStep (int index, int value)
{
    // The 64 step parameters run track by track, 16 to each. Index 137 gives step 17, which is
    // track 1, step 1, both counted from zero.
    const int step = index - firstStepParameter;
    seqPage->tracks[(size_t) (step / stepsPerTrack)]->setStepValue (step % stepsPerTrack, value);
}

void MainComp::showNoteOn (int note, int velocity)
{
    // The pad counts keys from the lowest note of the drawer, so the same `lowestNote` must be
    // subtracted for key down and key up, or a key would stay lit.
    keyboard->pianoPad->showKeyDown (note - state.lowestNote, velocity);
}

void MainComp::showNoteOff (int note)
{
    keyboard->pianoPad->showKeyUp (note - state.lowestNote);
}

void MainComp::showController (int number, int value)
{
    // Controller 1 is the modulation wheel in the MIDI standard; other controllers have no display
    // here.
    if (number == 1)
        keyboard->modWheel->setValue (value, false);
}

void MainComp::showPitchBend (int valueMsb)
{
    // Only the upper seven bits of the 14-bit bend are shown, so the centre, 8192, arrives as 64.
    keyboard->pitchWheel->setValue (valueMsb, false);
}

void MainComp::onLine()
{
    appBar->setMessage (onlineText());

    if (setupShown && setupPage != nullptr)
        MidiSetupCommands::showOnline (*setupPage, state);
}

void MainComp::offLine()
{
    appBar->setMessage (offlineText());

    if (setupShown && setupPage != nullptr)
        MidiSetupCommands::showOffline (*setupPage);
}

juce::String MainComp::transferLocationText (int bank, int program)
{
    // Both numbers come in counted from zero. Banks 0 to 3 become U1 to U4 and bank 4 starts again
    // at F1, so bank 5, program 9 reads "F2:10".
    const auto bankText = bank < userBankCount ? "U" + juce::String (bank + 1) : "F" + juce::String (bank - 3);
    return bankText + ":" + juce::String (program + 1);
}
