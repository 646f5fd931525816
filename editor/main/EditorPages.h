#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "AppBar.h"
#include "PageArea.h"
#include "editor/keyboard/KeyBrd.h"
#include "editor/pages/BankComp.h"
#include "editor/panel/EditorPanel.h"
#include "editor/sequencer/SeqPanel.h"

class MainComp;
class MidiCntrState;

/** The pages that live as long as the editor: the command bar, the synthesizer panel and its
    twin that shows one section enlarged, the sequencer page, the bank page and the keyboard
    drawer. It builds them as children of the main component (which hears their change
    messages), knows which of them is in view, lays them out, and shows on them what the
    controller reports. It owns those pages and the view flags; message thread only.

    The synthesizer panel, the sequencer page and the drawer scale their own geometry; the bank
    page is laid out in design units and drawn through a transform. Beside the sequencer page
    the synthesizer panel shows as a working miniature. */
class EditorPages
{
public:
    enum ViewMode
    {
        synthView = 97,
        sequencerView = 98
    };

    /** What a change message from one of these pages asks for. */
    struct Message
    {
        enum Sender
        {
            none,          // not from these pages (or from the bank page while it is hidden)
            command,       // a command button: `code` is its id
            channelLabel,  // the command bar's channel label
            display,       // the program display: `code` is the clicked region
            sequencerPage, // `code` the page's change kind, `first` its track
            synthPanel,    // `code` the zoom request
            bankPage,      // `code` the page's change kind, `first` and `second` the grid's bank and program
            keyboard       // the keyboard drawer
        };

        Sender sender = none;
        int code = 0;
        int first = 0;
        int second = 0;
    };

    EditorPages (MainComp& root, MidiCntrState& state);

    /** Makes the pages, in the order they overlap, and listens to them. */
    void build();
    /** Deletes the pages. */
    void release();

    Message messageFrom (juce::ChangeBroadcaster* source) const;

    //==============================================================================================
    // Layout
    /** The bar across the window's width and the drawer closed at the window's scale. */
    void layoutBars (int width);
    /** Where the keyboard drawer's top edge is now: the bottom of the page area. */
    int keyboardTop() const;
    /** The drawer closed and placed for the window's scale. */
    void placeKeyboardClosed();
    /** The drawer in front of every other page. */
    void bringKeyboardInFront();
    /** The zoomed section over the page area, shown or not. */
    void placeZoom (const PageArea& area);
    /** The bank page, the synthesizer panel and the sequencer page for the view in force. */
    void layoutViews (const PageArea& area);

    //==============================================================================================
    // What is in view
    void setViewMode (int mode);
    void setBankPageVisible (bool show);
    bool bankPageOpen() const { return bankPageShown; }
    void showZoomSection (int zoomRequest);
    void handleSeqPageCode (int changeKind, int track);

    //==============================================================================================
    // What the pages show
    /** The edit buffer on every page. */
    void refreshAll();
    /** One parameter's new value on every page that shows it. */
    void showParameterChange (int index, int value);
    void showNoteOn (int note, int velocity);
    void showNoteOff (int note);
    void showController (int number, int value);
    void showPitchBend (int valueMsb);
    /** The command bar's status text. */
    void showStatus (const juce::String& text);
    juce::String statusText() const;
    /** The bank page's grid filled anew with what it lists. */
    void refillBankGrid();
    /** The edit buffer's category on the program display. */
    void showCategoryOnDisplay();
    void setChannelLabel (int channelNumber);
    /** Whether the bank page's grid lists a bank (rather than a category). */
    bool bankGridListsBank() const;

    //==============================================================================================
    // Where the menus open
    juce::Component* barButton (int commandId) const;
    juce::Component* channelLabelComponent() const;
    juce::Component& bankFileButton() const;
    juce::Component& bankMidiButton() const;
    juce::Component& bankPresetsButton() const;

    /** Byte 117 of the edit buffer, 0 while the buffer is shorter. */
    static int editBufferCategory (const MidiCntrState& state);

    std::unique_ptr<BankComp> bankPage;
    bool bankPageShown = false;
    std::unique_ptr<EditorPanel> synthPanel;
    std::unique_ptr<EditorPanel> zoomPanel;
    std::unique_ptr<SeqPanel> seqPage;
    std::unique_ptr<KeyBrd> keyboard;
    std::unique_ptr<AppBar> appBar;
    int viewMode = synthView;

private:
    static constexpr int designWidth = PageArea::designWidth;
    static constexpr int barHeight = AppBar::barHeight;

    void buildBankPage();
    void buildPanels();
    void buildSequencerPage();
    void buildKeyboard();
    void buildAppBar();
    void layoutBankPage (const PageArea& area);
    void layoutSynthView (const PageArea& area);
    void layoutSequencerView (const PageArea& area);
    void showProgramOnDisplay();
    void showSequencerStep (int index, int value);

    MainComp& root;
    MidiCntrState& state;

    JUCE_DECLARE_NON_COPYABLE (EditorPages)
};
