#include "MainComp.h"

#include "GuardedFileDialog.h"
#include "GuardedMenu.h"
#include "KeyboardFocusPolicy.h"
#include "MIDI_OUT_Control.h"
#include "MidiSetupCommands.h"
#include "ParDes.h"
#include "QuorixImages.h"
#include "SafeFileWriter.h"

namespace
{
constexpr int stripSourceWidth = 33;
constexpr int stripSourceHeight = 682;
constexpr float stripWidth = 28.0f;

constexpr int settingsWidthEntry = 6;
constexpr int settingsHeightEntry = 7;
constexpr int settingsChannelEntry = 42;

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

// SysEx request types of the controller.
constexpr int programRequest = 5;
constexpr int editBufferRequest = 6;

constexpr int firstStepParameter = 120;
constexpr int lastStepParameter = 183;
constexpr int stepsPerTrack = 16;
constexpr int firstSequencerParameter = 95;

// The synthesizer panel as a miniature beside the sequencer page: 456 / 1191 of its size.
constexpr float miniatureScale = 0.38287154f;

// FileMan's dialog kinds.
constexpr int saveProgramKind = 101;
constexpr int saveBankKind = 103;

constexpr int userBankCount = 4;
constexpr int categoryByte = DSI_Program::categoryOffset;

// Menu item ids.
constexpr int fileLoadItem = 1;
constexpr int fileSaveItem = 2;
constexpr int fileAboutItem = 3;
constexpr int copyItem = 1;
constexpr int pasteItem = 2;
constexpr int slotSaveItem = 3;
constexpr int slotLoadItem = 4;
constexpr int sendCurrentItem = 1;
constexpr int sendHostProgramItem = 2;
constexpr int programMenuBankBase = 100000;
constexpr int programMenuProgramBase = 1000;
constexpr int bankLoadBase = 100;
constexpr int bankSaveBase = 200;
constexpr int receiveBankBase = 1;
constexpr int receiveAllItem = 200;
constexpr int transmitBankBase = 100;
constexpr int transmitAllItem = 300;
constexpr int initialiseBankItem = 99;
constexpr int factoryPresetBase = 100;
}

MainComp::MainComp (MidiCntrState& controller)
    : state (controller),
      eventWatcher (controller.events, [this] { handleAsyncUpdate(); })
{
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

    state.editorReady = true;
}

MainComp::~MainComp()
{
    eventWatcher.stop();
    state.removeListener (this);

    cancelPendingUpdate();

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

    state.rxNrpnMsb = 255;
    state.rxNrpnLsb = 255;
    viewMode = synthView;

    synthPanel->sequencerButton->addChangeListener (this);
    synthPanel->lcd->addChangeListener (this);
    seqPage->programButton->addChangeListener (this);

    refreshAll();

    setSize (designWidth, designHeight);

    if (! state.firstOpenDone)
        setAboutVisible (true, aboutAutoCloseMs);

    state.firstOpenDone = true;

    // Not yet a listener: the off-line event waits in the queue and is shown with the next one.
    state.probeConnection();
}

void MainComp::buildBankPage()
{
    bankPage = std::make_unique<BankComp> (state);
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

int MainComp::pageTop() const
{
    return editorScale().toPixels (barHeight);
}

int MainComp::designHeightOfWindow() const
{
    return juce::jmax ((int) designHeight, editorScale().toDesignCovering (getHeight()));
}

int MainComp::designPageHeight() const
{
    return editorScale().toDesignWithin (keyboardTop()) - barHeight;
}

void MainComp::layoutPages()
{
    const int width = getWidth();
    state.scale = (float) width / (float) designWidth;
    const float s = state.scale;

    appBar->setBounds (appBar->getX(), appBar->getY(), designWidth, barHeight);
    editorScale().apply (*appBar);
    keyboard->setScale (s);
    const int pageHeight = keyboardTop() - pageTop();

    if (writeShown && writePage != nullptr)
        layoutWritePage();

    layoutOverlays();

    if (bankPageShown)
        layoutBankPage (width);
    else if (viewMode == synthView)
        layoutSynthView (width, pageHeight);

    if (viewMode == sequencerView)
        layoutSequencerView (width, pageHeight);
}

void MainComp::placeOverlay (juce::Component& overlay) const
{
    overlay.setBounds (0, 0, designWidth, designHeightOfWindow());
    editorScale().apply (overlay);
}

void MainComp::layoutOverlays()
{
    const auto scale = editorScale();

    if (state.hostSlotDialogOpen && hostProgramDialog != nullptr)
        placeOverlay (*hostProgramDialog);

    if (setupShown && setupPage != nullptr)
    {
        setupPage->setBounds (setupPage->getX(), setupPage->getY(), designWidth, designHeightOfWindow());
        scale.apply (*setupPage);
    }

    if (aboutPage != nullptr)
        placeOverlay (*aboutPage);

    if (progressBar != nullptr)
        placeOverlay (*progressBar);

    if (scanPage != nullptr)
        scale.apply (*scanPage);

    // Shown or not: a zoom opened later, or still open, covers the page area at this scale.
    zoomPanel->setBounds (0, barHeight, designWidth, designPageHeight());
    scale.apply (*zoomPanel);
}

void MainComp::layoutWritePage()
{
    writePage->layout (designWidth, designPageHeight());
    editorScale().apply (*writePage);
}

void MainComp::layoutBankPage (int width)
{
    // The panel's top strip stays in sight, dimmed, behind the upper part of the bank page.
    synthPanel->setBounds (0, pageTop(), width, editorScale().toPixels (164));
    bankPage->layout (designWidth, designPageHeight() - 1);
    editorScale().apply (*bankPage);
    bankPage->setAlwaysOnTop (false);
    bankPage->setAlwaysOnTop (true);
}

void MainComp::layoutSynthView (int width, int pageHeight)
{
    seqPage->setVisible (false);
    synthPanel->setBounds (0, pageTop(), width, pageHeight);
    synthPanel->setScale (state.scale);
    // Only the miniature beside the sequencer page floats above the others; left floating, the
    // full panel would cover the zoomed section for good.
    synthPanel->setAlwaysOnTop (false);
    synthPanel->setVisible (true);
}

void MainComp::layoutSequencerView (int width, int pageHeight)
{
    const float s = state.scale;
    const auto scale = editorScale();
    seqPage->setBounds (0, pageTop(), width, pageHeight);

    if (seqPage->trackView)
        seqPage->setEditScale (s);
    else
        seqPage->setScale (s);

    seqPage->setVisible (true);
    synthPanel->setBounds (scale.toPixels (700), pageTop() + scale.toPixels (200),
                           scale.toPixels (456), scale.toPixels (264));

    if (seqPage->trackView)
        return;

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
// Controller events

void MainComp::midiCntrStateChanged (MidiCntrState*)
{
    // On the message thread, with the controller's lock held: the queue is drained after the
    // code that posted has finished.
    triggerAsyncUpdate();
}

void MainComp::handleAsyncUpdate()
{
    for (const auto code : state.takeEvents())
        handleStateEvent (code);
}

void MainComp::handleStateEvent (juce::uint32 code)
{
    const int hi = (int) ((code >> 7) & 0x7F);
    const int lo = (int) (code & 0x7F);

    switch (eventKind (code))
    {
        case kindNoteOff:    showNoteOff (lo); break;
        case kindNoteOn:     showNoteOn (hi, lo); break;
        case kindController: showController (hi, lo); break;
        case kindPitchBend:  showPitchBend (hi); break;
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
    const int step = index - firstStepParameter;
    seqPage->tracks[(size_t) (step / stepsPerTrack)]->setStepValue (step % stepsPerTrack, value);
}

void MainComp::showNoteOn (int note, int velocity)
{
    keyboard->pianoPad->showKeyDown (note - state.lowestNote, velocity);
}

void MainComp::showNoteOff (int note)
{
    keyboard->pianoPad->showKeyUp (note - state.lowestNote);
}

void MainComp::showController (int number, int value)
{
    if (number == 1)
        keyboard->modWheel->setValue (value, false);
}

void MainComp::showPitchBend (int valueMsb)
{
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
    const auto bankText = bank < userBankCount ? "U" + juce::String (bank + 1) : "F" + juce::String (bank - 3);
    return bankText + ":" + juce::String (program + 1);
}

//==================================================================================================
// Commands

void MainComp::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (dispatchBarMessage (source) || dispatchPanelMessage (source)
        || dispatchDialogMessage (source))
        return;

    dispatchKeyboardMessage (source);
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

    if (source != appBar->channelLabel.get())
        return false;

    showChannelMenu();
    return true;
}

bool MainComp::dispatchPanelMessage (juce::ChangeBroadcaster* source)
{
    if (source == seqPage->programButton.get())
        runCommand (seqPage->programButton->buttonId);
    else if (source == synthPanel->sequencerButton.get())
        runCommand (synthPanel->sequencerButton->buttonId);
    else if (source == synthPanel->lcd.get())
        lcdClicked (synthPanel->lcd->clickedRegion);
    else if (source == seqPage.get())
        handleSeqPageCode (seqPage->changeKind, seqPage->track);
    else if (source == synthPanel.get())
        showZoomSection (synthPanel->zoomRequest);
    else
        return false;

    return true;
}

bool MainComp::dispatchDialogMessage (juce::ChangeBroadcaster* source)
{
    if (aboutShown && aboutPage != nullptr && source == aboutPage.get())
    {
        if (! writeShown)
            setAboutVisible (false, 0);

        return true;
    }

    if (dispatchSetupMessage (source))
        return true;

    if (state.transferShown && progressBar != nullptr && source == &progressBar->cancelButton)
    {
        endTransfer();
        return true;
    }

    if (dispatchWriteMessage (source) || dispatchBankPageMessage (source))
        return true;

    if (state.hostSlotDialogOpen && hostProgramDialog != nullptr)
    {
        if (source == &hostProgramDialog->cancelButton)
        {
            closeHostProgramDialog();
            return true;
        }

        if (source == &hostProgramDialog->okButton)
        {
            updateHostProgram (hostProgramDialog->hostProgram);
            return true;
        }
    }

    if (state.scanMode && scanPage != nullptr && source == scanPage.get())
    {
        setScanVisible (false);
        return true;
    }

    return false;
}

bool MainComp::dispatchSetupMessage (juce::ChangeBroadcaster* source)
{
    if (! setupShown || setupPage == nullptr)
        return false;

    if (source == setupPage->latencyPanel.get())
    {
        MidiSetupCommands::applyLatency (state, *setupPage->latencyPanel);
        return true;
    }

    if (source != setupPage.get())
        return false;

    // Every command reported since the last message: change messages coalesce.
    for (const auto& reported : setupPage->takeCommands())
        if (setupShown && setupPage != nullptr)
            handleSetupCommand (reported.command, reported.value);

    return true;
}

bool MainComp::dispatchWriteMessage (juce::ChangeBroadcaster* source)
{
    if (! writeShown || writePage == nullptr)
        return false;

    if (source == &writePage->writeButton)
    {
        write();
        return true;
    }

    if (source == &writePage->cancelButton)
    {
        setWritePanelVisible (false);
        return true;
    }

    return false;
}

bool MainComp::dispatchBankPageMessage (juce::ChangeBroadcaster* source)
{
    if (! bankPageShown)
        return false;

    if (source == &bankPage->okButton)
        runCommand (AppBar::bankCommand);
    else if (source == bankPage.get())
        handleBankPageCode (bankPage->changeKind);
    else
        return false;

    return true;
}

void MainComp::handleBankPageCode (int changeKind)
{
    switch (changeKind)
    {
        case BankComp::slotMenuWanted:       showSlotMenu (bankPage->grid.bank, bankPage->grid.program); break;
        case BankComp::presetsPressed:       showPresetsMenu(); break;
        case BankComp::useLoadedDataToggled: state.useLoadedData = ! state.useLoadedData; break;
        case BankComp::filePressed:          showBankFileMenu(); break;
        case BankComp::midiPressed:          showBankTransferMenu(); break;
        default: break;
    }
}

void MainComp::refillBankGrid()
{
    bankPage->grid.fill (bankPage->grid.mode, bankPage->grid.value);
}

void MainComp::write()
{
    // A destination the write refuses (a factory bank) leaves the page open for another choice,
    // and the status says why nothing was sent.
    if (writePage->writeProgram())
        setWritePanelVisible (false);
    else
        appBar->setMessage (WriteSnd::readOnlyText());
}

bool MainComp::dispatchKeyboardMessage (juce::ChangeBroadcaster* source)
{
    if (source != keyboard.get())
        return false;

    keyboard->bringInFront();
    return true;
}

void MainComp::runCommand (int commandId)
{
    switch (commandId)
    {
        case AppBar::recvCommand: state.sendRequest (editBufferRequest, 0, 0); break;
        case AppBar::editCommand: showEditMenu(); break;
        case AppBar::fileCommand: showFileMenu(); break;
        case AppBar::sendCommand: showSendMenu(); break;
        case AppBar::writeCommand: setWritePanelVisible (! writeShown); break;

        case AppBar::midiCommand:
            if (! writeShown)
                setMidiSetupVisible (! setupShown);
            break;

        case AppBar::bankCommand:
            if (! writeShown)
                setBankPageVisible (! bankPageShown);
            break;

        case AppBar::hostCommand:
            if (! writeShown)
                setHostProgramDialogVisible (true, state.currentProgram);
            break;

        case synthView:
        case sequencerView:
            viewMode = commandId;
            layoutPages();
            break;
        default: break;
    }
}

void MainComp::setChannelLabel (int channelNumber)
{
    appBar->channelLabel->setText ("Chan: " + juce::String (channelNumber));
}

//==================================================================================================
// Menus

void MainComp::openFileDialog (int kind, FileChoice chosen)
{
    fileMan.setFileType (kind);
    GuardedFileDialog::open (*this, fileMan.dialogTitle, fileMan.filterText(), kind >= saveProgramKind, std::move (chosen));
}

void MainComp::presentMenu (const juce::PopupMenu& menu, juce::Component* target, MenuChoice chosen)
{
    menuPresenter (menu, target, GuardedMenu::guard (*this, std::move (chosen)));
}

void MainComp::chooseFile (int kind, FileChoice chosen)
{
    fileChooser (kind, GuardedFileDialog::guard (*this, std::move (chosen)));
}

juce::PopupMenu MainComp::buildFileMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (fileLoadItem, "Load Single Program");
    menu.addItem (fileSaveItem, "Save " + state.workingBank->getEditBufferName());
    menu.addSeparator();
    menu.addItem (fileAboutItem, "About");
    return menu;
}

void MainComp::fileMenuChosen (int itemId)
{
    if (itemId == fileLoadItem)
    {
        readProgramFile ([this] (const juce::Array<juce::uint8>& record) { state.storeProgram (false, 0, 0, record); });
    }
    else if (itemId == fileSaveItem)
    {
        saveProgramFile (-1, 0, state.workingBank->getEditBuffer());
    }
    else if (itemId == fileAboutItem && ! writeShown)
    {
        setAboutVisible (! aboutShown, 0);
    }
}

void MainComp::showFileMenu()
{
    presentMenu (buildFileMenu(), appBar->buttonFor (AppBar::fileCommand), [this] (int itemId) { fileMenuChosen (itemId); });
}

juce::String MainComp::pasteItemText() const
{
    return clipboardFilled && clipboard != nullptr ? "Paste " + clipboard->getName() : juce::String ("Paste ");
}

juce::PopupMenu MainComp::buildEditMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (copyItem, "Copy Program: " + state.workingBank->getEditBufferName());
    menu.addItem (pasteItem, pasteItemText());
    return menu;
}

void MainComp::editMenuChosen (int itemId)
{
    if (itemId == copyItem)
        copyProgram();
    else if (itemId == pasteItem)
        pasteProgram (false, 0, 0);
}

void MainComp::showEditMenu()
{
    presentMenu (buildEditMenu(), appBar->buttonFor (AppBar::editCommand), [this] (int itemId) { editMenuChosen (itemId); });
}

juce::PopupMenu MainComp::buildSendMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (sendCurrentItem, "Current Preset: " + state.workingBank->getEditBufferName());
    menu.addItem (sendHostProgramItem, "FX Bank Preset: " + state.workingBank->getProgramName (state.currentProgram));
    return menu;
}

void MainComp::sendMenuChosen (int itemId)
{
    if (itemId == sendCurrentItem)
    {
        repostEditBuffer();
        sendEditBuffer();
    }
    else if (itemId == sendHostProgramItem)
    {
        state.loadHostProgram();
    }
}

void MainComp::showSendMenu()
{
    presentMenu (buildSendMenu(), appBar->buttonFor (AppBar::sendCommand), [this] (int itemId) { sendMenuChosen (itemId); });
}

juce::PopupMenu MainComp::buildChannelMenu() const
{
    juce::PopupMenu menu;

    for (int n = 1; n <= 16; ++n)
        menu.addItem (n, "Channel " + juce::String (n));

    return menu;
}

void MainComp::channelMenuChosen (int itemId)
{
    if (itemId < 1 || itemId > 16)
        return;

    state.channel = itemId;
    state.settings.set (settingsChannelEntry, juce::String (itemId));
    setChannelLabel (itemId);
}

void MainComp::showChannelMenu()
{
    presentMenu (buildChannelMenu(), appBar->channelLabel.get(), [this] (int itemId) { channelMenuChosen (itemId); });
}

juce::PopupMenu MainComp::buildProgramMenu() const
{
    juce::PopupMenu menu;

    for (int i = 0; i < state.bankList.size(); ++i)
        menu.addItem (programMenuBankBase + i, state.bankList[i]->bankName, true, i == state.midiBank);

    menu.addSeparator();

    const auto* bank = state.bankList[state.midiBank];

    for (int p = 0; p < Bank_Program::programCount; ++p)
        menu.addItem (programMenuProgramBase + p, bank != nullptr ? bank->getProgramName (p) : juce::String());

    return menu;
}

void MainComp::programMenuChosen (int itemId)
{
    if (itemId >= programMenuBankBase && itemId < programMenuBankBase + state.bankList.size())
        state.midiBank = itemId - programMenuBankBase;
    else if (itemId >= programMenuProgramBase && itemId < programMenuProgramBase + Bank_Program::programCount)
        state.midiProgram = itemId - programMenuProgramBase;
    else
        return;

    state.selectProgram (state.midiBank, state.midiProgram, true);
}

void MainComp::showProgramMenu()
{
    presentMenu (buildProgramMenu(), nullptr, [this] (int itemId) { programMenuChosen (itemId); });
}

juce::PopupMenu MainComp::buildSlotMenu (int bank, int program) const
{
    const auto* slotBank = state.bankList[bank];
    const auto name = slotBank != nullptr ? slotBank->getProgramName (program) : juce::String();

    juce::PopupMenu menu;
    menu.addItem (copyItem, "Copy Program: " + name);
    menu.addItem (pasteItem, pasteItemText());
    menu.addSeparator();
    menu.addItem (slotSaveItem, "Save " + name);
    menu.addItem (slotLoadItem, "Load Program ");
    return menu;
}

void MainComp::slotMenuChosen (int itemId, int bank, int program)
{
    auto* slotBank = state.bankList[bank];

    if (slotBank == nullptr || ! juce::isPositiveAndBelow (program, Bank_Program::programCount))
        return;

    if (itemId == copyItem)
    {
        clipboard = std::make_unique<DSI_Program>();
        clipboard->setData (slotBank->getProgramData (program));
        clipboardFilled = true;
        repostEditBuffer();
    }
    else if (itemId == pasteItem)
    {
        pasteProgram (true, bank, program);
    }
    else if (itemId == slotSaveItem)
    {
        saveProgramFile (bank, program, slotBank->getProgramData (program));
    }
    else if (itemId == slotLoadItem)
    {
        readProgramFile ([this, bank, program] (const juce::Array<juce::uint8>& record)
        {
            // Looked up again: the bank list may have changed while the dialog was open.
            if (auto* loadedInto = state.bankList[bank])
            {
                loadedInto->setProgramData (program, record);
                refillBankGrid();
                state.storeProgram (true, bank, program, loadedInto->getProgramData (program));
            }
        });
    }
}

void MainComp::showSlotMenu (int bank, int program)
{
    presentMenu (buildSlotMenu (bank, program), nullptr, [this, bank, program] (int itemId) { slotMenuChosen (itemId, bank, program); });
}

juce::String MainComp::userBankText (int bank)
{
    return "U" + juce::String (bank + 1);
}

juce::PopupMenu MainComp::buildBankFileMenu() const
{
    juce::PopupMenu menu;

    for (int n = 0; n < userBankCount; ++n)
        menu.addItem (bankLoadBase + n, "Load Program Bank To Bank " + userBankText (n));

    menu.addSeparator();

    for (int n = 0; n < userBankCount; ++n)
        menu.addItem (bankSaveBase + n, "Save Program Bank " + userBankText (n));

    return menu;
}

void MainComp::bankFileMenuChosen (int itemId)
{
    if (itemId >= bankLoadBase && itemId < bankLoadBase + userBankCount)
    {
        loadBankFile (itemId - bankLoadBase, [this]
        {
            if (bankPageShown)
                refillBankGrid();
        });
    }
    else if (itemId >= bankSaveBase && itemId < bankSaveBase + userBankCount)
        saveBankFile (itemId - bankSaveBase);
}

juce::PopupMenu MainComp::buildBankTransferMenu() const
{
    juce::PopupMenu receive;
    juce::PopupMenu transmit;

    for (int n = 0; n < userBankCount; ++n)
    {
        receive.addItem (receiveBankBase + n, "Bank " + userBankText (n));
        transmit.addItem (transmitBankBase + n, "Bank " + userBankText (n));
    }

    juce::PopupMenu menu;
    menu.addSubMenu ("Receive Program Bank ", receive);
    menu.addItem (receiveAllItem, "Receive All Banks");
    menu.addSeparator();
    menu.addSubMenu ("Transmit Program Bank ", transmit);
    menu.addItem (transmitAllItem, "Transmit All Banks");
    return menu;
}

void MainComp::bankTransferMenuChosen (int itemId)
{
    if (itemId >= receiveBankBase && itemId < receiveBankBase + userBankCount)
        startBankTransfer (receiveBank, itemId - receiveBankBase);
    else if (itemId == receiveAllItem)
        startBankTransfer (receiveAllBanks, 0);
    else if (itemId >= transmitBankBase && itemId < transmitBankBase + userBankCount)
        startBankTransfer (transmitBank, itemId - transmitBankBase);
    else if (itemId == transmitAllItem)
        startBankTransfer (transmitAllBanks, 0);
}

void MainComp::showBankTransferMenu()
{
    presentMenu (buildBankTransferMenu(), &bankPage->midiButton, [this] (int itemId) { bankTransferMenuChosen (itemId); });
}

void MainComp::showBankFileMenu()
{
    presentMenu (buildBankFileMenu(), &bankPage->fileButton, [this] (int itemId) { bankFileMenuChosen (itemId); });
}

juce::PopupMenu MainComp::buildPresetsMenu() const
{
    juce::PopupMenu factory;

    for (int n = 0; n < userBankCount; ++n)
        factory.addItem (factoryPresetBase + n, "Bank " + userBankText (n));

    juce::PopupMenu menu;
    menu.addSubMenu ("Factory Presets ", factory);
    menu.addSeparator();
    menu.addItem (initialiseBankItem, "Initialize Program Bank U" + juce::String (state.midiBank + 1));
    return menu;
}

void MainComp::presetsMenuChosen (int itemId)
{
    auto* bank = state.bankList[state.midiBank];

    if (bank == nullptr || state.midiBank >= userBankCount)
        return;

    if (itemId == initialiseBankItem)
        bank->initBank();
    else if (itemId >= factoryPresetBase && itemId < factoryPresetBase + userBankCount)
        bank->loadFactoryBank (itemId - factoryPresetBase);
    else
        return;

    refillBankGrid();
}

void MainComp::showPresetsMenu()
{
    // Only for a listed user bank: a category list or a factory bank has nothing to replace.
    if (bankPage->grid.mode != PuxGrid::bankMode || state.midiBank >= userBankCount)
        return;

    presentMenu (buildPresetsMenu(), &bankPage->presetsButton, [this] (int itemId) { presetsMenuChosen (itemId); });
}

void MainComp::categoryMenuChosen (int itemId)
{
    const int category = itemId - 1;

    if (category < 0 || category > 25)
        return;

    state.changeParameter (categoryByte, category, true, false, true);

    const int shown = editBufferCategory();
    synthPanel->lcd->setCategory (shown, ParDes::categoryName (shown));
}

void MainComp::lcdClicked (int clickedRegion)
{
    if (clickedRegion == 1)
        showProgramMenu();
    else if (clickedRegion == 3)
        presentMenu (ParDes::buildCategoryMenu(), nullptr, [this] (int itemId) { categoryMenuChosen (itemId); });
}

//==================================================================================================
// Pages and dialogs

void MainComp::setBankPageVisible (bool show)
{
    keyboard->setScale (state.scale);

    if (viewMode != synthView)
    {
        if (seqPage->trackView)
            seqPage->closeTrackEditor();

        layoutPages();
        synthPanel->setVisible (true);
        viewMode = synthView;
        layoutPages();
    }

    bankPageShown = show;

    if (show)
    {
        bankPage->useLoadedDataSwitch.on = state.useLoadedData;
        bankPage->useLoadedDataSwitch.repaint();
        bankPage->grid.fill (PuxGrid::bankMode, state.midiBank);
        bankPage->grid.selectedRow = state.midiProgram;
        bankPage->grid.setFirstVisibleRow (state.midiProgram);
    }
    else
    {
        bankPage->setBounds (0, barHeight, 10, 10);
    }

    bankPage->setVisible (bankPageShown);
    layoutPages();
}

void MainComp::setWritePanelVisible (bool show)
{
    keyboard->setScale (state.scale);
    writeShown = show;

    if (! show)
    {
        if (writePage != nullptr)
            writePage->setVisible (false);

        writePage.reset();

        if (appBar->statusText == WriteSnd::readOnlyText())
            appBar->setMessage (state.online ? onlineText() : offlineText());

        return;
    }

    writePage = std::make_unique<WriteSnd> (state, state.midiBank, state.midiProgram,
                                            state.workingBank->getEditBufferName(), editBufferCategory());
    addChildComponent (writePage.get());
    auto& grid = writePage->grid;

    if (grid.mode == PuxGrid::bankMode)
        grid.fill (PuxGrid::bankMode, state.midiBank);
    else
        grid.fill (grid.mode, grid.value);

    writePage->setAlwaysOnTop (true);
    writePage->addChangeListener (this);
    writePage->writeButton.addChangeListener (this);
    writePage->cancelButton.addChangeListener (this);
    grid.selectedRow = state.midiProgram;
    grid.setFirstVisibleRow (state.midiProgram);
    layoutWritePage();
    writePage->setVisible (true);
}

void MainComp::setMidiSetupVisible (bool show)
{
    setupShown = show;

    if (! show)
    {
        if (setupPage != nullptr)
            setupPage->setVisible (false);

        setupPage.reset();
        return;
    }

    setupPage = std::make_unique<MIDI_Setup>();
    addChildComponent (setupPage.get());
    setupPage->addChangeListener (this);
    MidiSetupCommands::showPorts (*setupPage, state);
    MidiSetupCommands::showSwitches (*setupPage, state);
    setupPage->setAlwaysOnTop (false);
    setupPage->setAlwaysOnTop (true);
    setupPage->layout (designWidth, designHeightOfWindow());
    editorScale().apply (*setupPage);
    MidiSetupCommands::showLatency (*setupPage, state);

    if (setupPage->latencyPanel != nullptr)
        setupPage->latencyPanel->addChangeListener (this);

    state.probeConnection();
}

void MainComp::handleSetupCommand (int command, int value)
{
    if (setupPage == nullptr)
        return;

    if (command == MIDI_Setup::okCommand)
    {
        MidiSetupCommands::probeAndSave (state);
        setMidiSetupVisible (false);
    }
    else if (command == MIDI_Setup::scanCommand)
    {
        if (state.scanMode)
            setScanVisible (false);

        setScanVisible (true);
    }
    else
    {
        MidiSetupCommands::apply (state, *setupPage, command, value);
    }
}

void MainComp::setAboutVisible (bool show, int autoCloseMs)
{
    aboutShown = show;

    if (! show && state.scanMode)
        setScanVisible (false);

    if (! show)
    {
        if (aboutPage == nullptr)
            return;

        aboutPage->stopTimer();
        aboutPage->setVisible (false);
        aboutPage->exitModalState (0);
        aboutPage.reset();
        return;
    }

    aboutPage = std::make_unique<AboutPanel> (MidiCntrState::versionText(), autoCloseMs);
    addChildComponent (aboutPage.get());
    placeOverlay (*aboutPage);
    aboutPage->setAlwaysOnTop (true);
    aboutPage->addChangeListener (this);
    aboutPage->enterModalState (true);
}

void MainComp::setScanVisible (bool show)
{
    state.scanMode = show;

    if (scanPage != nullptr)
    {
        scanPage->setVisible (false);
        scanPage.reset();
    }

    if (! show)
        return;

    scanPage = std::make_unique<MIDI_scan> (state);
    addChildComponent (scanPage.get());
    editorScale().apply (*scanPage);
    scanPage->startScan();
    scanPage->addChangeListener (this);
    scanPage->setAlwaysOnTop (true);
    scanPage->setVisible (true);
}

void MainComp::setHostProgramDialogVisible (bool show, int hostProgram)
{
    if (! show)
    {
        closeHostProgramDialog();
        return;
    }

    if (hostProgramDialog != nullptr)
        return;

    state.hostSlotDialogOpen = true;
    hostProgramDialog = std::make_unique<UpdHostCont> (hostProgram, state.workingBank->getProgramName (hostProgram),
                                                       designWidth, designHeightOfWindow());
    editorScale().apply (*hostProgramDialog);
    addAndMakeVisible (hostProgramDialog.get());
    hostProgramDialog->setAlwaysOnTop (false);
    hostProgramDialog->setAlwaysOnTop (true);
    hostProgramDialog->okButton.addChangeListener (this);
    hostProgramDialog->cancelButton.addChangeListener (this);
    hostProgramDialog->enterModalState (true);
}

void MainComp::closeHostProgramDialog()
{
    state.hostSlotDialogOpen = false;

    if (hostProgramDialog == nullptr)
        return;

    hostProgramDialog->exitModalState (0);
    hostProgramDialog.reset();
}

void MainComp::showHostProgram (int program)
{
    if (state.hostSlotDialogOpen && hostProgramDialog != nullptr)
        hostProgramDialog->setHostProgram (program, state.workingBank->getProgramName (program));
}

void MainComp::updateHostProgram (int program)
{
    if (program >= 0)
        state.workingBank->storeEditBuffer (program);

    closeHostProgramDialog();
}

void MainComp::handleSeqPageCode (int changeKind, int track)
{
    if (changeKind == SeqPanel::backToOverview)
    {
        layoutPages();
        synthPanel->setVisible (true);
    }
    else if (changeKind == SeqPanel::openTrackRequest)
    {
        synthPanel->setTopLeftPosition (-2000, pageTop());
        synthPanel->setVisible (false);
        seqPage->openTrackEditor (track);
    }
}

void MainComp::showZoomSection (int zoomRequest)
{
    if (zoomRequest < 100)
        return;

    const int section = zoomRequest - 100;
    zoomPanel->showSection (section, designWidth);

    for (int i = 0; i < EditorPanel::controlCount; ++i)
    {
        if (synthPanel->controls[i]->section != section)
            continue;

        zoomPanel->controls[i]->value = -1;
        zoomPanel->showParameterValueInZoom (i, synthPanel->controls[i]->value);
    }

    zoomPanel->setBounds (0, barHeight, designWidth, designPageHeight());
    editorScale().apply (*zoomPanel);
    // In front of the miniature panel too, which floats beside the sequencer page.
    zoomPanel->setAlwaysOnTop (true);
    zoomPanel->toFront (false);
    zoomPanel->setVisible (true);
}

//==================================================================================================
// Bulk transfers

void MainComp::startBankTransfer (int kind, int bank)
{
    transmitter.reset();
    closeProgressBar();

    progressBar = std::make_unique<ProgBar> (designWidth, designHeightOfWindow());
    editorScale().apply (*progressBar);
    addChildComponent (progressBar.get());
    state.transferShown = true;
    state.transferKind = kind;
    progressBar->setAlwaysOnTop (true);
    progressBar->cancelButton.addChangeListener (this);
    progressBar->enterModalState (true);

    if (kind == transmitBank || kind == transmitAllBanks)
    {
        transmitter = std::make_unique<BankTransmitter> (state, bank, kind == transmitAllBanks ? userBankCount - 1 : bank);
        transmitter->start();
        return;
    }

    if (kind != receiveBank && kind != receiveAllBanks)
        return;

    // The controller asks for each following program as each dump arrives.
    state.bulkReceive = true;
    state.sendRequest (programRequest, bank, 0);
}

void MainComp::endTransfer()
{
    state.transferShown = false;
    state.bulkReceive = false;
    state.transferKind = noTransfer;
    transmitter.reset();
    closeProgressBar();
}

void MainComp::closeProgressBar()
{
    if (progressBar == nullptr)
        return;

    progressBar->setVisible (false);
    progressBar->exitModalState (0);
    progressBar.reset();
}

void MainComp::showTransferProgress (int bank, int program)
{
    if (progressBar != nullptr)
        progressBar->showProgress (program, transferLocationText (bank, program));
}

//==================================================================================================
// Programs

int MainComp::editBufferCategory() const
{
    const auto buffer = state.workingBank->getEditBuffer();
    return buffer.size() > categoryByte ? buffer[categoryByte] : 0;
}

void MainComp::copyProgram()
{
    clipboard = std::make_unique<DSI_Program>();
    clipboard->setData (state.workingBank->getEditBuffer());
    clipboardFilled = true;
    repostEditBuffer();
}

void MainComp::pasteProgram (bool toBank, int bank, int program)
{
    if (! clipboardFilled || clipboard == nullptr)
        return;

    state.storeProgram (toBank, bank, program, clipboard->data);
}

void MainComp::repostEditBuffer()
{
    state.storeProgram (false, 0, 0, state.workingBank->getEditBuffer());
}

void MainComp::sendEditBuffer()
{
    if (state.midiOut != nullptr)
        state.midiOut->sendSysEx (DSI_Program::frameEditBufferDump (state.workingBank->getEditBuffer()));
}

void MainComp::readProgramFile (std::function<void (const juce::Array<juce::uint8>& record)> read)
{
    chooseFile (FileMan::singleProgramKind, [this, read = std::move (read)] (const juce::File& file)
    {
        if (fileMan.loadProgramFile (file) && fileMan.loadedProgram != nullptr && ! fileMan.loadedProgram->data.isEmpty())
            read (fileMan.loadedProgram->data);
    });
}

void MainComp::loadBankFile (int bank, std::function<void()> loaded)
{
    if (state.bankList[bank] == nullptr || bank >= userBankCount)
        return;

    chooseFile (FileMan::programBankKind, [this, bank, loaded = std::move (loaded)] (const juce::File& file)
    {
        auto* target = state.bankList[bank];

        if (target == nullptr || ! fileMan.loadBankFile (file))
            return;

        target->importProgramDumps (fileMan.fileBytes);
        loaded();
    });
}

bool MainComp::writeFile (const juce::File& file, const juce::Array<juce::uint8>& bytes)
{
    return SafeFileWriter::replaceContents (file, bytes.getRawDataPointer(), (size_t) bytes.size());
}

void MainComp::saveProgramFile (int bank, int program, const juce::Array<juce::uint8>& record)
{
    // The bytes are framed now: what is saved is the program as it was when the user asked.
    const auto bytes = bank < 0 ? DSI_Program::frameEditBufferDump (record) : WriteSnd::programDump (bank, program, record);
    chooseFile (saveProgramKind, [bytes] (const juce::File& file) { writeFile (file, bytes); });
}

void MainComp::saveBankFile (int bank)
{
    const auto* source = state.bankList[bank];

    if (source == nullptr)
        return;

    juce::Array<juce::uint8> bytes;

    for (int p = 0; p < Bank_Program::programCount; ++p)
        bytes.addArray (WriteSnd::programDump (bank, p, source->getProgramData (p)));

    chooseFile (saveBankKind, [bytes] (const juce::File& file) { writeFile (file, bytes); });
}
