#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "AboutPanel.h"
#include "AppBar.h"
#include "BankComp.h"
#include "BankTransmitter.h"
#include "DSI_Program.h"
#include "EditorPanel.h"
#include "EditorScale.h"
#include "EventQueueWatcher.h"
#include "FileMan.h"
#include "KeyBrd.h"
#include "MIDI_Setup.h"
#include "MIDI_scan.h"
#include "MidiCntrState.h"
#include "MidiCntrStateListener.h"
#include "PageArea.h"
#include "ProgBar.h"
#include "SeqPanel.h"
#include "UpdHostCont.h"
#include "WriteSnd.h"

/** The root of the editor: owns every page, dialog and bar, lays them out for the window's
    size, draws the edge strips over them, follows the controller's events and carries out
    every command of the bar, the pages and the dialogs.

    The editor is drawn for 1191 x 700 pixels; each layout stores the window's scale width / 1191
    in the controller. The command bar keeps its design pixels at every size. The keyboard
    drawer and the dialogs over the whole window follow the window's scale; the pages between
    the bar and the drawer follow the page scale (PageArea), which is the window's from the
    design size up and a little less below it. The synthesizer panel, the sequencer page and the
    drawer scale their own geometry; every other page and dialog is laid out in design units and
    drawn through a transform. Several of these are made one after the other within a plug-in
    instance (one per opening of the editor); the flags they share live in the controller. Everything here runs on the message thread. Events posted there arrive through
    midiCntrStateChanged; events posted on the audio thread or a host thread are found by a
    watcher that looks at the controller's queue every `eventWatchMs`.

    Menus are built by functions of their own (build...Menu) and their choices carried out by
    others (...MenuChosen), so that what a menu offers and what a choice does can be checked
    without showing anything; showing goes through `menuPresenter` and file dialogs through
    `fileChooser`. Neither waits: the choice arrives later, and only while this component still
    exists, since a host may close the editor while a menu or a dialog is open. */
class MainComp : public juce::Component,
                 public juce::ChangeListener,
                 public juce::ChangeBroadcaster,
                 public MidiCntrStateListener,
                 public juce::AsyncUpdater
{
public:
    static constexpr int designWidth = EditorScale::designWidth;
    static constexpr int designHeight = EditorScale::designHeight;
    static constexpr int barHeight = AppBar::barHeight;
    static constexpr int aboutAutoCloseMs = 2000;
    /** How often the queue is looked at for events posted off the message thread: quicker
        than the eye follows a key or a knob on screen, rare enough to cost nothing. */
    static constexpr int eventWatchMs = 15;

    enum ViewMode
    {
        synthView = 97,
        sequencerView = 98
    };

    enum TransferKind
    {
        noTransfer = -1,
        receiveBank = 0,
        receiveAllBanks = 7,
        transmitBank = 100,
        transmitAllBanks = 107
    };

    using MenuChoice = std::function<void (int itemId)>;
    using FileChoice = std::function<void (const juce::File& file)>;

    /** Shows a menu at `target`, or at the mouse when it is null, and returns at once; the chosen
        item's id goes to `chosen` (0 when the menu was dismissed). */
    using MenuPresenter = std::function<void (const juce::PopupMenu& menu, juce::Component* target, MenuChoice chosen)>;

    /** Asks the user for a file of one of FileMan's kinds to read (kinds below 100) or to write
        (kinds from 101) and returns at once; the chosen file goes to `chosen`, a default File
        when the dialog was cancelled. */
    using FileChooser = std::function<void (int kind, FileChoice chosen)>;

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
    EditorScale editorScale() const { return EditorScale (state.scale); }
    /** Where the pages lie, between the command bar and the closed keyboard drawer, and their scale. */
    PageArea pageArea() const;
    /** The window's height in design units, at least the design height. */
    int designHeightOfWindow() const;

    /** The edge strips' rectangles for the current width and scale. */
    juce::Rectangle<int> leftStripBounds() const;
    juce::Rectangle<int> rightStripBounds() const;

    //==============================================================================================
    // Controller events
    void midiCntrStateChanged (MidiCntrState* source) override;
    void handleAsyncUpdate() override;
    void handleStateEvent (juce::uint32 code);
    void refreshAll();
    void showParameterChange (int index, int value);

    static constexpr juce::uint32 eventKind (juce::uint32 code) { return (code >> 20) & ~0x0Fu; }

    static juce::String onlineText() { return "DSI:  MOPHO X4 ON-LINE"; }
    static juce::String offlineText() { return "OFF-LINE"; }

    /** "U1:1" .. "F4:128": where a bulk transfer is, as its overlay shows it. */
    static juce::String transferLocationText (int bank, int program);

    //==============================================================================================
    // Commands
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void runCommand (int commandId);

    //==============================================================================================
    // Menus: what they offer, and what a choice does
    juce::PopupMenu buildFileMenu() const;
    void fileMenuChosen (int itemId);
    juce::PopupMenu buildEditMenu() const;
    void editMenuChosen (int itemId);
    juce::PopupMenu buildSendMenu() const;
    void sendMenuChosen (int itemId);
    juce::PopupMenu buildChannelMenu() const;
    void channelMenuChosen (int itemId);
    juce::PopupMenu buildProgramMenu() const;
    void programMenuChosen (int itemId);
    juce::PopupMenu buildSlotMenu (int bank, int program) const;
    void slotMenuChosen (int itemId, int bank, int program);
    juce::PopupMenu buildBankFileMenu() const;
    void bankFileMenuChosen (int itemId);
    juce::PopupMenu buildBankTransferMenu() const;
    void bankTransferMenuChosen (int itemId);
    juce::PopupMenu buildPresetsMenu() const;
    void presetsMenuChosen (int itemId);
    /** Category-menu choice (1 to 26, as ParameterMenu's category menu numbers them) on the program display. */
    void categoryMenuChosen (int itemId);

    void showFileMenu();
    void showEditMenu();
    void showSendMenu();
    void showChannelMenu();
    void showProgramMenu();
    void showSlotMenu (int bank, int program);
    void showBankTransferMenu();
    void showBankFileMenu();
    void showPresetsMenu();
    void lcdClicked (int clickedRegion);

    //==============================================================================================
    // Pages and dialogs
    void setBankPageVisible (bool show);
    void setWritePanelVisible (bool show);
    void setMidiSetupVisible (bool show);
    void setAboutVisible (bool show, int autoCloseMs);
    void setScanVisible (bool show);
    void setHostProgramDialogVisible (bool show, int hostProgram);
    void showZoomSection (int zoomRequest);
    void handleSeqPageCode (int changeKind, int track);
    void handleSetupCommand (int command, int value);

    /** The host's program while the host-program dialog is open: the dialog names it. */
    void showHostProgram (int program);
    /** OK in the host-program dialog: the edit buffer goes into that host program. */
    void updateHostProgram (int program);

    //==============================================================================================
    // Bulk transfers
    void startBankTransfer (int kind, int bank);
    void endTransfer();
    void showTransferProgress (int bank, int program);

    /** The platform's file dialog with FileMan's title and patterns for the kind. */
    void openFileDialog (int kind, FileChoice chosen);
    /** Shows a menu through the presenter; the choice is dropped once this component is gone. */
    void presentMenu (const juce::PopupMenu& menu, juce::Component* target, MenuChoice chosen);
    /** Asks for a file through the chooser; the file is dropped once this component is gone. */
    void chooseFile (int kind, FileChoice chosen);

    //==============================================================================================
    // Programs
    void copyProgram();
    void pasteProgram (bool toBank, int bank, int program);
    void repostEditBuffer();
    /** Asks for a bank file and reads it into a user bank; `loaded` runs once it has been. */
    void loadBankFile (int bank, std::function<void()> loaded);
    /** Asks for a single-program file; its record goes to `read` once it has been read. */
    void readProgramFile (std::function<void (const juce::Array<juce::uint8>& record)> read);
    /** Asks for a file name and writes the record there as a program dump (or, with bank -1, as
        an edit-buffer dump). */
    void saveProgramFile (int bank, int program, const juce::Array<juce::uint8>& record);
    /** Asks for a file name and writes a user bank there as 128 program dumps. */
    void saveBankFile (int bank);
    /** The edit buffer sent to the synthesizer as an edit-buffer dump. */
    void sendEditBuffer();

    //==============================================================================================
    MidiCntrState& state;
    std::unique_ptr<BankComp> bankPage;
    bool bankPageShown = false;
    std::unique_ptr<EditorPanel> synthPanel;
    std::unique_ptr<EditorPanel> zoomPanel;
    std::unique_ptr<SeqPanel> seqPage;
    std::unique_ptr<KeyBrd> keyboard;
    std::unique_ptr<AppBar> appBar;
    std::unique_ptr<MIDI_Setup> setupPage;
    bool setupShown = false;
    std::unique_ptr<MIDI_scan> scanPage;
    std::unique_ptr<AboutPanel> aboutPage;
    bool aboutShown = false;
    std::unique_ptr<ProgBar> progressBar;
    std::unique_ptr<BankTransmitter> transmitter;
    std::unique_ptr<UpdHostCont> hostProgramDialog;
    std::unique_ptr<WriteSnd> writePage;
    bool writeShown = false;
    std::unique_ptr<DSI_Program> clipboard;
    bool clipboardFilled = false;
    FileMan fileMan;
    int viewMode = synthView;
    juce::Image leftPicture;
    juce::Image rightPicture;

    MenuPresenter menuPresenter;
    FileChooser fileChooser;

    EventQueueWatcher eventWatcher;

private:
    static constexpr int userBankCount = 4;
    static constexpr int categoryByte = DSI_Program::categoryOffset;
    // FileMan's dialog kind for one program.
    static constexpr int saveProgramKind = 101;

    void buildBankPage();
    void buildPanels();
    void buildSequencerPage();
    void buildKeyboard();
    void buildAppBar();
    /** Where the keyboard drawer's top edge is now: the bottom of the page area. */
    int keyboardTop() const;

    void showNoteOn (int note, int velocity);
    void showNoteOff (int note);
    void showController (int number, int value);
    void showPitchBend (int valueMsb);
    void showProgramOnDisplay();
    void onLine();
    void offLine();

    bool dispatchBarMessage (juce::ChangeBroadcaster* source);
    bool dispatchPanelMessage (juce::ChangeBroadcaster* source);
    bool dispatchDialogMessage (juce::ChangeBroadcaster* source);
    bool dispatchSetupMessage (juce::ChangeBroadcaster* source);
    bool dispatchWriteMessage (juce::ChangeBroadcaster* source);
    bool dispatchBankPageMessage (juce::ChangeBroadcaster* source);
    void handleBankPageCode (int changeKind);
    void refillBankGrid();
    void write();
    bool dispatchKeyboardMessage (juce::ChangeBroadcaster* source);
    void layoutBankPage (const PageArea& pages);
    void layoutWritePage();
    void layoutOverlays();
    /** A dialog laid over the whole window, in design units, at the editor's scale. */
    void placeOverlay (juce::Component& overlay) const;
    void placeZoom();
    void layoutSynthView (const PageArea& pages);
    void layoutSequencerView (const PageArea& pages);
    void closeProgressBar();
    void closeHostProgramDialog();
    void showSequencerStep (int index, int value);
    void setChannelLabel (int channelNumber);
    int editBufferCategory() const;
    juce::String pasteItemText() const;
    static juce::String userBankText (int bank);
    static bool writeFile (const juce::File& file, const juce::Array<juce::uint8>& bytes);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComp)
};
