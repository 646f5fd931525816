#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "PageArea.h"
#include "editor/dialogs/AboutPanel.h"
#include "editor/dialogs/UpdHostCont.h"
#include "editor/pages/WriteSnd.h"
#include "editor/setup/MIDI_Setup.h"
#include "editor/setup/MIDI_scan.h"

class EditorPages;
class MainComp;
class MidiCntrState;

/** The pages and dialogs that exist only while shown: the MIDI setup page, the port-scan page,
    the about page, the write page and the host-program dialog. It makes each as a child of the
    main component when it is shown (the main component hears its messages and hands them back
    here), deletes it when it is hidden, lays them out, and carries out their own buttons. It
    owns those pages and their shown flags; the scan and host-dialog flags live in the
    controller, since they outlive an editor. Of the main component it uses only its own
    operations (its children, its listening, the page area and the scale); the status line and
    the keyboard drawer it reaches through `pages`, given at construction. Message thread only.

    The about page and the host-program dialog are modal while shown. The write page blocks the
    MIDI, BANK and Host commands and the closing of the about page while it is open. */
class EditorDialogs
{
public:
    EditorDialogs (MainComp& root, MidiCntrState& state, EditorPages& pages);

    void setWritePanelVisible (bool show);
    void setMidiSetupVisible (bool show);
    void setAboutVisible (bool show, int autoCloseMs);
    void setScanVisible (bool show);
    void setHostProgramDialogVisible (bool show, int hostProgram);

    bool writeOpen() const { return writeShown; }
    bool setupOpen() const { return setupShown; }
    bool aboutOpen() const { return aboutShown; }

    /** A command the MIDI setup page reported. */
    void handleSetupCommand (int command, int value);
    /** The host's program while the host-program dialog is open: the dialog names it. */
    void showHostProgram (int program);
    /** OK in the host-program dialog: the edit buffer goes into that host program. */
    void updateHostProgram (int program);

    /** Carries out a message from one of these pages or its buttons; false when it came from
        none of them (or from one that is not shown). */
    bool handleMessage (juce::ChangeBroadcaster* source);

    /** The synthesizer's connection on the MIDI setup page, while it is shown. */
    void showOnline();
    void showOffline();

    /** The pages that are shown, placed for the page area and the window. */
    void layout (const PageArea& area);

    /** Every modal dialog leaves the modal state; before the editor goes. */
    void leaveModalState();
    /** Deletes every page that exists. */
    void release();

    std::unique_ptr<MIDI_Setup> setupPage;
    bool setupShown = false;
    std::unique_ptr<MIDI_scan> scanPage;
    std::unique_ptr<AboutPanel> aboutPage;
    bool aboutShown = false;
    std::unique_ptr<WriteSnd> writePage;
    bool writeShown = false;
    std::unique_ptr<UpdHostCont> hostProgramDialog;

private:
    static constexpr int designWidth = PageArea::designWidth;

    bool handleSetupMessage (juce::ChangeBroadcaster* source);
    bool handleWriteMessage (juce::ChangeBroadcaster* source);
    bool handleHostDialogMessage (juce::ChangeBroadcaster* source);
    void write();
    void layoutWritePage();
    void closeHostProgramDialog();

    MainComp& root;
    MidiCntrState& state;
    EditorPages& pages;

    JUCE_DECLARE_NON_COPYABLE (EditorDialogs)
};
