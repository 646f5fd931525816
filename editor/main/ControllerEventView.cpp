/*
 * Splits each event code into a kind and its values and forwards the values to the part that shows
 * them. Two families share the 32-bit code: packed MIDI messages, whose kinds are built below from
 * status bytes, and the controller's own events from MidiCode. A change of connection goes both to
 * the status line and to the dialogs, so that the two agree.
 */
#include "ControllerEventView.h"

#include "AppBar.h"
#include "EditorDialogs.h"
#include "EditorPages.h"
#include "SynthTransfers.h"
#include "core/protocol/MidiCode.h"

namespace
{
// Constant expressions, so they can be case labels beside the MidiCode events; a kind equal to one
// of those would not compile.
constexpr juce::uint32 kindNoteOff = MidiCode::packMidi (0x80, 0, 0);
constexpr juce::uint32 kindNoteOn = MidiCode::packMidi (0x90, 0, 0);
constexpr juce::uint32 kindController = MidiCode::packMidi (0xB0, 0, 0);
constexpr juce::uint32 kindPitchBend = MidiCode::packMidi (0xE0, 0, 0);
}

ControllerEventView::ControllerEventView (EditorPages& editorPages, EditorDialogs& editorDialogs,
                                          SynthTransfers& synthTransfers)
    : pages (editorPages),
      dialogs (editorDialogs),
      transfers (synthTransfers)
{
}

void ControllerEventView::handleStateEvent (juce::uint32 code)
{
    using namespace MidiCode;

    switch (kindOf (code))
    {
        case kindNoteOff:    pages.showNoteOff (packedLow (code)); break;
        case kindNoteOn:     pages.showNoteOn (packedHigh (code), packedLow (code)); break;
        case kindController: pages.showController (packedHigh (code), packedLow (code)); break;
        // Only one of the bend's two data values is passed on, since the pitch wheel shows a 7-bit
        // position.
        case kindPitchBend:  pages.showPitchBend (packedHigh (code)); break;
        case eventParameter: pages.showParameterChange (eventHigh (code), eventLow (code)); break;
        case eventReloaded:  pages.refreshAll(); break;
        case eventOnline:    onLine(); break;
        case eventOffline:   offLine(); break;
        case eventTransferFinished: transfers.endTransfer(); break;
        // The two values are a bank and a program, as BankTransmitter posts them.
        case eventTransferProgress: transfers.showTransferProgress (eventHigh (code), eventLow (code)); break;
        case eventBankChanged:      pages.refillBankGrid(); break;
        default: break;
    }
}

void ControllerEventView::onLine()
{
    pages.showStatus (AppBar::onlineText());
    dialogs.showOnline();
}

void ControllerEventView::offLine()
{
    pages.showStatus (AppBar::offlineText());
    dialogs.showOffline();
}
