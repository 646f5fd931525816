/*
 * Shows and hides the editor's pages and dialogs and keeps their flags in step with them. The
 * write, setup, about, scan and host program pages are built when shown and destroyed when hidden,
 * while the bank page, the main panels and the zoom panel are only moved, refilled or hidden. A
 * new page is added as a child and given this object as change listener, so its buttons report to
 * changeListenerCallback, which closes the page through the methods here. Dispatching tests both
 * flag and pointer, so the two must change together.
 */
#include "MainComp.h"

#include "MidiSetupCommands.h"

void MainComp::setBankPageVisible (bool show)
{
    keyboard->setScale (state.scale);

    // The bank page belongs to the synth view, so the sequencer view is left first, and an open
    // track editor is closed before the view changes. This happens on hiding as well as on
    // showing.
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
        // The grid is filled before the row is set, so that selection and scroll position refer to
        // the bank just listed.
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

        // Only the refusal text left by write is replaced; another status message stays as it is.
        if (appBar->statusText == WriteSnd::readOnlyText())
            appBar->setMessage (state.online ? onlineText() : offlineText());

        return;
    }

    writePage = std::make_unique<WriteSnd> (state, state.midiBank, state.midiProgram,
                                            state.workingBank->getEditBufferName(), editBufferCategory());
    addChildComponent (writePage.get());
    auto& grid = writePage->grid;

    // In bank mode the list follows the current bank. In another mode the grid keeps its own
    // value, because a bank number would mean nothing there.
    if (grid.mode == PuxGrid::bankMode)
        grid.fill (PuxGrid::bankMode, state.midiBank);
    else
        grid.fill (grid.mode, grid.value);

    writePage->setAlwaysOnTop (true);
    writePage->addChangeListener (this);
    // The buttons broadcast for themselves, so listening to the page alone would miss Write and
    // Cancel.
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
    const auto pages = pageArea();
    setupPage->layout (designWidth, pages.designHeightDownTo (getHeight()));
    pages.apply (*setupPage);
    MidiSetupCommands::showLatency (*setupPage, state);

    // The panel can be null even after showLatency. When it exists it needs its own listener, or
    // its changes would not reach dispatchSetupMessage.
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
        // Saves before closing, and the call after it destroys setupPage, so nothing in this
        // branch may use the page afterwards.
        MidiSetupCommands::probeAndSave (state);
        setMidiSetupVisible (false);
    }
    else if (command == MIDI_Setup::scanCommand)
    {
        // A scan request during a running scan closes the old scan page and starts again with a
        // new one.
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

    // Closing the about page also ends a scan in progress, even if no about page exists.
    if (! show && state.scanMode)
        setScanVisible (false);

    if (! show)
    {
        if (aboutPage == nullptr)
            return;

        // The timer is stopped and the modal state left before the object is destroyed.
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
    // In JUCE, entering the modal state also makes the component visible, so there is no separate
    // setVisible call.
    aboutPage->enterModalState (true);
}

void MainComp::setScanVisible (bool show)
{
    state.scanMode = show;

    // An existing page is dropped in both directions, so showing twice starts a fresh scan and
    // never leaves two pages.
    if (scanPage != nullptr)
    {
        scanPage->setVisible (false);
        scanPage.reset();
    }

    if (! show)
        return;

    scanPage = std::make_unique<MIDI_scan> (state);
    addChildComponent (scanPage.get());
    pageArea().apply (*scanPage);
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

    // An open dialog is kept and the new number ignored; showHostProgram is the way to change what
    // it displays.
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
    // Cleared even when there is no dialog, so flag and pointer cannot drift apart.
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

// A negative number stores nothing but still closes the dialog.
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
        // The panel is moved out to the left as well as hidden; backToOverview lays the pages out
        // again before showing it.
        synthPanel->setTopLeftPosition (-2000, barHeight);
        synthPanel->setVisible (false);
        seqPage->openTrackEditor (track);
    }
}

// A request is 100 plus the section number: 103 opens section 3, and anything below 100 is
// ignored.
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

        // Both panels use the same control index. Writing -1 first clears whatever value the zoom
        // control kept from earlier, before the synth panel's value is shown.
        zoomPanel->controls[i]->value = -1;
        zoomPanel->showParameterValueInZoom (i, synthPanel->controls[i]->value);
    }

    placeZoom();
    // In front of the miniature panel too, which floats beside the sequencer page.
    zoomPanel->setAlwaysOnTop (true);
    zoomPanel->toFront (false);
    zoomPanel->setVisible (true);
}
