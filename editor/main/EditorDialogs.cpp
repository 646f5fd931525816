/*
 * Creates each dialog when it opens and destroys it when it closes, so a null pointer means that
 * it is not there. A new page becomes a child of the root, which also listens to it or its
 * buttons; handleMessage later receives the sender, matches it by pointer and runs the action.
 * Flags here and in editorPrefs record what is shown, and the message handlers test both flag and
 * pointer. layout fits the open pages to a new area, while leaveModalState and then release serve
 * to end them.
 */
#include "EditorDialogs.h"

#include "AppBar.h"
#include "MainComp.h"
#include "core/controller/MidiCntrState.h"
#include "editor/setup/MidiSetupCommands.h"

EditorDialogs::EditorDialogs (MainComp& owner, MidiCntrState& controller, EditorPages& editorPages)
    : root (owner), state (controller), pages (editorPages)
{
}

//==================================================================================================
// Showing and hiding

void EditorDialogs::setWritePanelVisible (bool show)
{
    // Done for closing as well as opening, before the two paths part.
    pages.placeKeyboardClosed();
    writeShown = show;

    if (! show)
    {
        if (writePage != nullptr)
            writePage->setVisible (false);

        writePage.reset();

        // The refusal text that write() puts in the status line must not outlast the page, so the
        // connection text replaces it. Any other status text is left alone.
        if (pages.statusText() == WriteSnd::readOnlyText())
            pages.showStatus (state.link.online ? AppBar::onlineText() : AppBar::offlineText());

        return;
    }

    writePage = std::make_unique<WriteSnd> (state, state.link.midiBank, state.link.midiProgram,
                                            state.bankSet.workingBank->getEditBufferName(),
                                            EditorPages::editBufferCategory (state));
    root.addChildComponent (writePage.get());
    auto& grid = writePage->grid;

    // In bank mode the grid is filled from the link's bank, so that the row selected below belongs
    // to that bank. Any other mode is refilled with the mode and value the grid already has.
    if (grid.mode == PuxGrid::bankMode)
        grid.fill (PuxGrid::bankMode, state.link.midiBank);
    else
        grid.fill (grid.mode, grid.value);

    writePage->setAlwaysOnTop (true);
    writePage->addChangeListener (&root);
    writePage->writeButton.addChangeListener (&root);
    writePage->cancelButton.addChangeListener (&root);
    // The MIDI program number serves directly as the row index, after the fill: program 40 selects
    // row 40 and scrolls the list to it.
    grid.selectedRow = state.link.midiProgram;
    grid.setFirstVisibleRow (state.link.midiProgram);
    // The page was added hidden, so it appears only once its rows and size are final.
    layoutWritePage();
    writePage->setVisible (true);
}

void EditorDialogs::setMidiSetupVisible (bool show)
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
    root.addChildComponent (setupPage.get());
    setupPage->addChangeListener (&root);
    MidiSetupCommands::showPorts (*setupPage, state);
    MidiSetupCommands::showSwitches (*setupPage, state);
    // JUCE acts on this flag only when it changes. Clearing it first makes the next call bring the
    // page to the front even if the flag was already set.
    setupPage->setAlwaysOnTop (false);
    setupPage->setAlwaysOnTop (true);
    const auto area = root.pageArea();
    // Laid out in design units, down to the root's bottom edge, before apply fits the page to the
    // area.
    setupPage->layout (designWidth, area.designHeightDownTo (root.getHeight()));
    area.apply (*setupPage);
    MidiSetupCommands::showLatency (*setupPage, state);

    // The panel may be absent, so the root listens to it only if it exists by now.
    if (setupPage->latencyPanel != nullptr)
        setupPage->latencyPanel->addChangeListener (&root);

    // Comes last, so that the page is already in place for showOnline or showOffline, which do
    // nothing without one.
    state.probeConnection();
}

void EditorDialogs::setAboutVisible (bool show, int autoCloseMs)
{
    aboutShown = show;

    // Closing the about page takes an open scan page down with it, even when there is no about
    // page to close.
    if (! show && state.editorPrefs.scanMode)
        setScanVisible (false);

    if (! show)
    {
        if (aboutPage == nullptr)
            return;

        // Timer, visibility and modal state are ended while the page still exists; reset then
        // destroys it.
        aboutPage->stopTimer();
        aboutPage->setVisible (false);
        aboutPage->exitModalState (0);
        aboutPage.reset();
        return;
    }

    aboutPage = std::make_unique<AboutPanel> (ControllerSettings::versionText(), autoCloseMs);
    root.addChildComponent (aboutPage.get());
    root.placeOverlay (*aboutPage);
    aboutPage->setAlwaysOnTop (true);
    aboutPage->addChangeListener (&root);
    // Entering the modal state also makes the hidden page visible, and the argument gives it the
    // keyboard focus. It is therefore placed and listened to before this call.
    aboutPage->enterModalState (true);
}

void EditorDialogs::setScanVisible (bool show)
{
    state.editorPrefs.scanMode = show;

    // An existing page goes in either case, so showing the scan again means a new page and a new
    // scan.
    if (scanPage != nullptr)
    {
        scanPage->setVisible (false);
        scanPage.reset();
    }

    if (! show)
        return;

    scanPage = std::make_unique<MIDI_scan> (state);
    root.addChildComponent (scanPage.get());
    root.pageArea().apply (*scanPage);
    scanPage->startScan();
    scanPage->addChangeListener (&root);
    scanPage->setAlwaysOnTop (true);
    scanPage->setVisible (true);
}

void EditorDialogs::setHostProgramDialogVisible (bool show, int hostProgram)
{
    if (! show)
    {
        closeHostProgramDialog();
        return;
    }

    // A repeated request keeps the open dialog and its program; showHostProgram is the way to
    // change the program of an open one.
    if (hostProgramDialog != nullptr)
        return;

    state.editorPrefs.hostSlotDialogOpen = true;
    hostProgramDialog = std::make_unique<UpdHostCont> (hostProgram, state.bankSet.workingBank->getProgramName (hostProgram),
                                                       designWidth, root.designHeightOfWindow());
    root.editorScale().apply (*hostProgramDialog);
    root.addAndMakeVisible (hostProgramDialog.get());
    hostProgramDialog->setAlwaysOnTop (false);
    hostProgramDialog->setAlwaysOnTop (true);
    hostProgramDialog->okButton.addChangeListener (&root);
    hostProgramDialog->cancelButton.addChangeListener (&root);
    hostProgramDialog->enterModalState (true);
}

void EditorDialogs::closeHostProgramDialog()
{
    // Cleared before the null test, so that the flag is down after this call whether or not a
    // dialog existed.
    state.editorPrefs.hostSlotDialogOpen = false;

    if (hostProgramDialog == nullptr)
        return;

    hostProgramDialog->exitModalState (0);
    hostProgramDialog.reset();
}

void EditorDialogs::showHostProgram (int program)
{
    if (state.editorPrefs.hostSlotDialogOpen && hostProgramDialog != nullptr)
        hostProgramDialog->setHostProgram (program, state.bankSet.workingBank->getProgramName (program));
}

void EditorDialogs::updateHostProgram (int program)
{
    // A negative program stores nothing, but the dialog still closes. Program 5 stores the edit
    // buffer in slot 5 of the working bank.
    if (program >= 0)
        state.bankSet.workingBank->storeEditBuffer (program);

    closeHostProgramDialog();
}

void EditorDialogs::handleSetupCommand (int command, int value)
{
    if (setupPage == nullptr)
        return;

    if (command == MIDI_Setup::okCommand)
    {
        // The settings are dealt with first because the next call destroys the page. The caller's
        // loop tests setupPage again before each command for the same reason.
        MidiSetupCommands::probeAndSave (state);
        setMidiSetupVisible (false);
    }
    else if (command == MIDI_Setup::scanCommand)
    {
        if (state.editorPrefs.scanMode)
            setScanVisible (false);

        setScanVisible (true);
    }
    else
    {
        MidiSetupCommands::apply (state, *setupPage, command, value);
    }
}

void EditorDialogs::showOnline()
{
    if (setupShown && setupPage != nullptr)
        MidiSetupCommands::showOnline (*setupPage, state);
}

void EditorDialogs::showOffline()
{
    if (setupShown && setupPage != nullptr)
        MidiSetupCommands::showOffline (*setupPage);
}

//==================================================================================================
// Their messages

bool EditorDialogs::handleMessage (juce::ChangeBroadcaster* source)
{
    if (aboutShown && aboutPage != nullptr && source == aboutPage.get())
    {
        // While the write page is open the message is taken, but the about page stays.
        if (! writeShown)
            setAboutVisible (false, 0);

        return true;
    }

    // The first handler that claims the sender ends the chain, so a later one never sees a message
    // already dealt with.
    if (handleSetupMessage (source) || handleWriteMessage (source) || handleHostDialogMessage (source))
        return true;

    if (state.editorPrefs.scanMode && scanPage != nullptr && source == scanPage.get())
    {
        setScanVisible (false);
        return true;
    }

    return false;
}

bool EditorDialogs::handleSetupMessage (juce::ChangeBroadcaster* source)
{
    if (! setupShown || setupPage == nullptr)
        return false;

    // The latency panel sends its own messages and has no command list to empty: its settings are
    // applied from the panel itself.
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

bool EditorDialogs::handleWriteMessage (juce::ChangeBroadcaster* source)
{
    if (! writeShown || writePage == nullptr)
        return false;

    if (source == &writePage->writeButton)
    {
        // A successful write destroys the page, so writePage must not be used after this call.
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

bool EditorDialogs::handleHostDialogMessage (juce::ChangeBroadcaster* source)
{
    if (! state.editorPrefs.hostSlotDialogOpen || hostProgramDialog == nullptr)
        return false;

    if (source == &hostProgramDialog->cancelButton)
    {
        closeHostProgramDialog();
        return true;
    }

    if (source == &hostProgramDialog->okButton)
    {
        // The program number is passed by value, so it survives the closing of the dialog inside
        // the call.
        updateHostProgram (hostProgramDialog->hostProgram);
        return true;
    }

    return false;
}

void EditorDialogs::write()
{
    // A destination the write refuses (a factory bank) leaves the page open for another choice,
    // and the status says why nothing was sent.
    if (writePage->writeProgram())
        setWritePanelVisible (false);
    else
        pages.showStatus (WriteSnd::readOnlyText());
}

//==================================================================================================
// Layout and ending

void EditorDialogs::layout (const PageArea& area)
{
    if (writeShown && writePage != nullptr)
        layoutWritePage();

    if (state.editorPrefs.hostSlotDialogOpen && hostProgramDialog != nullptr)
        root.placeOverlay (*hostProgramDialog);

    // The setup page reaches from the bar to the window's bottom, over the drawer.
    if (setupShown && setupPage != nullptr)
    {
        // Keeps the page's position and sets its size afresh in design units; apply then fits it
        // to the new area.
        setupPage->setBounds (setupPage->getX(), setupPage->getY(), designWidth, area.designHeightDownTo (root.getHeight()));
        area.apply (*setupPage);
    }

    if (aboutPage != nullptr)
        root.placeOverlay (*aboutPage);

    if (scanPage != nullptr)
        area.apply (*scanPage);
}

void EditorDialogs::layoutWritePage()
{
    // Taken from the root rather than passed in, because this also runs when the page opens,
    // outside any call of layout.
    const auto area = root.pageArea();
    writePage->layout (designWidth, area.designHeightWithin());
    area.apply (*writePage);
}

// Only the about page and the host program dialog enter the modal state. They leave it here but
// stay alive until release or their own closing.
void EditorDialogs::leaveModalState()
{
    if (aboutPage != nullptr)
        aboutPage->exitModalState (0);

    if (hostProgramDialog != nullptr)
        hostProgramDialog->exitModalState (0);
}

// Only the pointers are cleared. The shown flags keep their values, so it is the null tests in the
// handlers and in layout that stop later calls from reaching a destroyed page.
void EditorDialogs::release()
{
    setupPage.reset();
    scanPage.reset();
    aboutPage.reset();
    hostProgramDialog.reset();
    writePage.reset();
}
