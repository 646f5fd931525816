#pragma once

#include <juce_events/juce_events.h>

#include "EditorPages.h"

class EditorDialogs;
class EditorMenus;
class MidiCntrState;
class SynthTransfers;

/** Which child of the editor asked for what, and carrying it out: the command buttons of the
    bar and the pages, the channel label, the program display, the sequencer page, the
    synthesizer panel's zoom requests, the bank page's buttons and grid, the keyboard drawer;
    the dialogs' and the transfer overlay's own buttons are handed to those parts. A message
    from any other sender, or from a page that is not shown, is ignored. The parts it hands the
    work to are given at construction. Holds no state of its own; message thread only. */
class CommandDispatch
{
public:
    CommandDispatch (MidiCntrState& state, EditorPages& pages, EditorDialogs& dialogs,
                     SynthTransfers& transfers, EditorMenus& menus);

    /** A change message from one of the editor's children. */
    void dispatch (juce::ChangeBroadcaster* source);

    /** A command button's id: the bar's Recv, EDIT, FILE, MIDI, BANK, Send, Host and WRITE, the
        sequencer page's PROGRAM and the panel's SEQUENCER. Any other id does nothing. */
    void runCommand (int commandId);

private:
    void carryOut (const EditorPages::Message& message);
    void handleBankPageCode (int changeKind, int bank, int program);

    MidiCntrState& state;
    EditorPages& pages;
    EditorDialogs& dialogs;
    SynthTransfers& transfers;
    EditorMenus& menus;

    JUCE_DECLARE_NON_COPYABLE (CommandDispatch)
};
