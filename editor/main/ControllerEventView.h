#pragma once

#include <juce_core/juce_core.h>

class EditorDialogs;
class EditorPages;
class SynthTransfers;

/** What each of the controller's events means on screen: notes and wheels on the keyboard
    drawer, parameter changes and reloads on the pages, the connection in the status line and
    on the MIDI setup page, a bulk transfer's progress and end, a bank's new contents in the
    bank page's grid. Codes with no meaning here are ignored. The parts that show them are given
    at construction. Holds no state of its own; message thread only (the main component drains
    the queue and hands each code here). */
class ControllerEventView
{
public:
    ControllerEventView (EditorPages& pages, EditorDialogs& dialogs, SynthTransfers& transfers);

    void handleStateEvent (juce::uint32 code);

private:
    void onLine();
    void offLine();

    EditorPages& pages;
    EditorDialogs& dialogs;
    SynthTransfers& transfers;

    JUCE_DECLARE_NON_COPYABLE (ControllerEventView)
};
