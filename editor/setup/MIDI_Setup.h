#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "MIDI_Sync.h"
#include "editor/controls/Check_But.h"
#include "editor/controls/PuxBut.h"
#include "editor/controls/PuxCont.h"
#include "editor/controls/PuxLabel.h"

/** The MIDI setup page: the synthesizer's ports, the keyboard-controller port, MIDI clock, the
    pass-through switches, the synthesizer's clock mode, the latency panel, the port scan and a
    status line.

    The page changes nothing itself. Every control reports a command code and a value: the page
    sets `command` and `commandValue`, queues the pair and sends a change message; the owner
    carries the commands out (MidiSetupCommands) and sets the fields the page shows. Change
    messages coalesce, so the owner takes every queued command with takeCommands rather than
    only the last one. Message thread only. */
class MIDI_Setup : public juce::Component,
                   public juce::ChangeListener,
                   public juce::ChangeBroadcaster
{
public:
    enum Command
    {
        thruHostToOutCommand = 202,
        okCommand = 203,
        clockSendCommand = 206,
        thruHostMonitorCommand = 207,
        thruKbcToHostCommand = 209,
        thruInToHostCommand = 210,
        scanCommand = 211,
        inPortCommand = 300,
        controllerPortCommand = 301,
        outPortCommand = 302,
        clockModeCommand = 303
    };

    struct ReportedCommand
    {
        int command = 0;
        int value = 0;
    };

    /** Shows a menu and later calls `chosen` with the item picked, or 0 when it was dismissed. */
    using MenuPresenter = std::function<void (const juce::PopupMenu& menu, std::function<void (int)> chosen)>;

    MIDI_Setup();
    ~MIDI_Setup() override;

    /** Places the panel and its controls for an editor of that size, creates the latency panel,
        covers the editor below its command bar and shows the page. */
    void layout (int width, int height);

    /** "NONE" followed by the device names: index k is device number k. */
    void setPortNames (const juce::StringArray& inputs, const juce::StringArray& outputs);

    void showClockMode (int mode);
    static juce::String clockModeName (int mode);

    /** The status line's texts for the synthesizer's connection; the command bar shows them too. */
    static juce::String onlineText() { return "DSI:  MOPHO X4 ON-LINE"; }
    static juce::String offlineText() { return "OFF-LINE"; }

    /** Offers the devices for a port box (300, 301, 302) or the clock modes (303). */
    void showPortMenu (int which);
    /** What a port or clock-mode menu's choice does; `result` 0 is a dismissed menu. */
    void menuChosen (int which, int result);

    /** The commands reported since the last call, oldest first. */
    juce::Array<ReportedCommand> takeCommands();

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    /** The port box's area for a port command, in the page's coordinates. */
    juce::Rectangle<int> portBoxBounds (int which) const;

    int command = 0;
    int commandValue = 0;
    juce::Array<ReportedCommand> pendingCommands;

    juce::StringArray inputNames { "NONE" };
    juce::StringArray outputNames { "NONE" };
    int inChoice = 0;
    int controllerChoice = 0;
    int outChoice = 0;
    bool inOpen = false;
    bool controllerOpen = false;
    bool outOpen = false;

    PuxLabel statusLabel;
    Check_But clockCheck;
    Check_But thruHostToOutCheck;
    Check_But thruInToHostCheck;
    Check_But thruHostMonitorCheck;
    Check_But thruKbcToHostCheck;
    PuxCont clockModeBox;
    PuxBut okButton { "OK", 1111, PuxBut::dialogStyle };
    PuxBut scanButton { "Scan", 999, PuxBut::dialogStyle };
    juce::Label helpLabel;
    juce::Rectangle<int> panelBounds { 0, 0, 400, 270 };
    std::unique_ptr<MIDI_Sync> latencyPanel;

    /** Shows the menus; tests put their own in its place, since a real menu waits for the user. */
    MenuPresenter menuPresenter;

private:
    struct CheckRow
    {
        Check_But MIDI_Setup::* box;
        const char* label;
        float fontHeight;
        int command;
        int x;
        int y;
    };

    static const CheckRow checkRows[5];

    void report (int newCommand, int value);
    void presentMenuAsync (const juce::PopupMenu& menu, std::function<void (int)> chosen);
    juce::PopupMenu buildMenu (int which) const;
    int portCommandAt (juce::Point<int> position) const;
    void paintPortBox (juce::Graphics& g, int which, const juce::String& name, bool open) const;
    static juce::String nameAt (const juce::StringArray& names, int index);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDI_Setup)
};
