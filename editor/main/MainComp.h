#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "CommandDispatch.h"
#include "ControllerEventView.h"
#include "EditorDialogs.h"
#include "EditorMenus.h"
#include "EditorPages.h"
#include "EditorScale.h"
#include "PageArea.h"
#include "ProgramClipboard.h"
#include "ProgramFiles.h"
#include "SynthTransfers.h"
#include "core/controller/MidiCntrStateListener.h"
#include "core/host/EventQueueWatcher.h"

class MidiCntrState;

/** The root of the editor: the component that fills the window. It owns the parts that do the
    work, builds them in order, lays them out for the window's size, draws the edge strips over
    them, hears every change message of its children (which `commands` dispatches) and follows
    the controller's events (which `events` shows).

    The parts: `pages` (the pages that live as long as the editor, which one is in view, and
    their layout), `dialogs` (the pages and dialogs made while shown), `menus` (the nine menus:
    what each offers and what a choice does), `programClipboard` (the copied program), `files` (program
    and bank files), `transfers` (bulk transfers with the synthesizer behind their overlay),
    `commands` (which child asked for what) and `events` (the controller's events on screen).
    Each part is given at construction the other parts it uses, so the members below are
    declared (and built) before the parts that use them. `pages`, `dialogs` and `transfers` add
    children and follow the window's layout: they are also given this root, for its own
    operations only; `files` and `menus` are given it as the component whose life bounds their
    dialogs' and menus' answers. The root's own operations hand the work on to the part that
    does it.

    Where each of the root's fields lives:
    - `pages` (EditorPages): `bankPage`, `bankPageShown`, `synthPanel`, `zoomPanel`, `seqPage`,
      `keyboard`, `appBar`, `viewMode`;
    - `dialogs` (EditorDialogs): `setupPage`, `setupShown`, `scanPage`, `aboutPage`,
      `aboutShown`, `writePage`, `writeShown`, `hostProgramDialog`;
    - `transfers` (SynthTransfers): `progressBar`;
    - `programClipboard` (ProgramClipboard): `clipboard`, `clipboardFilled`;
    - `files` (ProgramFiles): `fileMan`;
    - here: `state` (the controller), `leftPicture`, `rightPicture`.

    The editor is drawn for 1191 x 700 pixels; each layout stores the window's scale width / 1191
    in the controller. The command bar keeps its design pixels at every size. The keyboard
    drawer and the dialogs over the whole window follow the window's scale; the pages between
    the bar and the drawer follow the page scale (PageArea), which is the window's from the
    design size up and a little less below it. Several of these are made one after the other
    within a plug-in instance (one per opening of the editor); the flags they share live in the
    controller.

    Everything here runs on the message thread. Events posted there arrive through
    midiCntrStateChanged; events posted on the audio thread or a host thread are found by a
    watcher that looks at the controller's queue every `eventWatchMs`. */
class MainComp : public juce::Component,
                 public juce::ChangeListener,
                 public juce::ChangeBroadcaster,
                 public MidiCntrStateListener,
                 public juce::AsyncUpdater
{
public:
    static constexpr int designWidth = EditorScale::designWidth;
    static constexpr int designHeight = EditorScale::designHeight;
    static constexpr int aboutAutoCloseMs = 2000;
    /** How often the queue is looked at for events posted off the message thread: quicker
        than the eye follows a key or a knob on screen, rare enough to cost nothing. */
    static constexpr int eventWatchMs = 15;

    explicit MainComp (MidiCntrState& controller);
    ~MainComp() override;

    //==============================================================================================
    // Construction and layout
    void buildPages();
    void layoutPages();
    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;
    /** A page or dialog just added takes no keys either. */
    void childrenChanged() override;

    /** The window's scale: the keyboard drawer, the edge strips and the dialogs over the whole
        window follow it. */
    EditorScale editorScale() const;
    /** Where the pages lie, between the command bar and the closed keyboard drawer, and their scale. */
    PageArea pageArea() const;
    /** The window's height in design units, at least the design height. */
    int designHeightOfWindow() const;
    /** A dialog laid over the whole window, in design units, at the editor's scale. */
    void placeOverlay (juce::Component& overlay) const;

    /** The edge strips' rectangles for the current width and scale. */
    juce::Rectangle<int> leftStripBounds() const;
    juce::Rectangle<int> rightStripBounds() const;

    //==============================================================================================
    // The controller's events and the children's messages
    void midiCntrStateChanged (MidiCntrState* source) override;
    void handleAsyncUpdate() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void handleStateEvent (juce::uint32 code) { events.handleStateEvent (code); }
    void refreshAll() { pages.refreshAll(); }
    void showParameterChange (int index, int value) { pages.showParameterChange (index, value); }

    //==============================================================================================
    // Commands, menus and transfers; the parts do the work
    void runCommand (int commandId) { commands.runCommand (commandId); }
    void handleSetupCommand (int command, int value) { dialogs.handleSetupCommand (command, value); }

    void showFileMenu() { menus.showFileMenu(); }
    void showEditMenu() { menus.showEditMenu(); }
    void showSendMenu() { menus.showSendMenu(); }
    void showChannelMenu() { menus.showChannelMenu(); }
    void showProgramMenu() { menus.showProgramMenu(); }
    void lcdClicked (int clickedRegion) { menus.lcdClicked (clickedRegion); }
    void showSlotMenu (int bank, int program) { menus.showSlotMenu (bank, program); }
    void showBankFileMenu() { menus.showBankFileMenu(); }
    void showPresetsMenu() { menus.showPresetsMenu(); }
    void showBankTransferMenu() { menus.showBankTransferMenu(); }

    void setBankPageVisible (bool show) { pages.setBankPageVisible (show); }
    void setMidiSetupVisible (bool show) { dialogs.setMidiSetupVisible (show); }
    void setWritePanelVisible (bool show) { dialogs.setWritePanelVisible (show); }
    void setAboutVisible (bool show, int autoCloseMs) { dialogs.setAboutVisible (show, autoCloseMs); }
    void setScanVisible (bool show) { dialogs.setScanVisible (show); }
    void setHostProgramDialogVisible (bool show, int hostProgram) { dialogs.setHostProgramDialogVisible (show, hostProgram); }
    void showZoomSection (int zoomRequest) { pages.showZoomSection (zoomRequest); }
    void handleSeqPageCode (int changeKind, int track) { pages.handleSeqPageCode (changeKind, track); }

    void copyProgram() { programClipboard.copyProgram(); }
    void pasteProgram (bool toBank, int bank, int program) { programClipboard.pasteProgram (toBank, bank, program); }
    void repostEditBuffer() { programClipboard.repostEditBuffer(); }
    /** Asks for a bank file for user bank `bank` and returns at once (the dialog does not wait);
        once read, a shown bank page shows it. */
    void loadBankFile (int bank);
    void updateHostProgram (int program) { dialogs.updateHostProgram (program); }

    void startBankTransfer (int kind, int bank) { transfers.startBankTransfer (kind, bank); }
    void endTransfer() { transfers.endTransfer(); }

    //==============================================================================================
    MidiCntrState& state;
    EditorPages pages;
    EditorDialogs dialogs;
    SynthTransfers transfers;
    ProgramClipboard programClipboard;
    ProgramFiles files;
    EditorMenus menus;
    CommandDispatch commands;
    ControllerEventView events;
    juce::Image leftPicture;
    juce::Image rightPicture;

private:
    EventQueueWatcher eventWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComp)
};
