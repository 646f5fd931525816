#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "AppBar.h"
#include "FileMan.h"
#include "MidiCntrState.h"
#include "MidiCntrStateListener.h"

/** The root of the editor: owns every page, dialog and bar, lays them out for the window's
    size, draws the edge strips over them, follows the controller's events and carries out
    every command of the bar, the pages and the dialogs.

    The editor is drawn for 1191 x 700 pixels; each layout stores the scale width / 1191 in the
    controller, where the pages read it. Several of these are made one after the other within a
    plug-in instance (one per opening of the editor); the flags they share live in the
    controller. Everything here runs on the message thread, except midiCntrStateChanged. */
class MainComp : public juce::Component,
                 public juce::ChangeListener,
                 public juce::ChangeBroadcaster,
                 public MidiCntrStateListener,
                 public juce::AsyncUpdater
{
public:
    static constexpr int designWidth = 1191;
    static constexpr int designHeight = 700;
    static constexpr int barHeight = AppBar::barHeight;

    enum ViewMode
    {
        synthView = 97,
        sequencerView = 98
    };

    explicit MainComp (MidiCntrState& controller);
    ~MainComp() override;

    //==============================================================================================
    // Construction and layout
    void buildPages();
    void layoutPages();
    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;

    /** The edge strips' rectangles for the current width and scale. */
    juce::Rectangle<int> leftStripBounds() const;
    juce::Rectangle<int> rightStripBounds() const;

    //==============================================================================================
    // Controller events
    void midiCntrStateChanged (MidiCntrState* source) override;
    void handleAsyncUpdate() override;
    void handleStateEvent (juce::uint32 code);

    static constexpr juce::uint32 eventKind (juce::uint32 code) { return (code >> 20) & ~0x0Fu; }

    static juce::String onlineText() { return "DSI:  MOPHO X4 ON-LINE"; }
    static juce::String offlineText() { return "OFF-LINE"; }

    //==============================================================================================
    // Commands
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void runCommand (int commandId);

    //==============================================================================================
    MidiCntrState& state;
    std::unique_ptr<AppBar> appBar;
    FileMan fileMan;
    int viewMode = synthView;
    juce::Image leftPicture;
    juce::Image rightPicture;

private:
    void onLine();
    void offLine();
    bool dispatchBarMessage (juce::ChangeBroadcaster* source);
    void setChannelLabel (int channelNumber);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComp)
};
