#include "ControllerEventView.h"

#include "AppBar.h"
#include "MainComp.h"
#include "core/protocol/MidiCode.h"

namespace
{
constexpr juce::uint32 kindNoteOff = MidiCode::packMidi (0x80, 0, 0);
constexpr juce::uint32 kindNoteOn = MidiCode::packMidi (0x90, 0, 0);
constexpr juce::uint32 kindController = MidiCode::packMidi (0xB0, 0, 0);
constexpr juce::uint32 kindPitchBend = MidiCode::packMidi (0xE0, 0, 0);
}

ControllerEventView::ControllerEventView (MainComp& owner)
    : root (owner)
{
}

void ControllerEventView::handleStateEvent (juce::uint32 code)
{
    using namespace MidiCode;
    auto& pages = root.pages;

    switch (kindOf (code))
    {
        case kindNoteOff:    pages.showNoteOff (packedLow (code)); break;
        case kindNoteOn:     pages.showNoteOn (packedHigh (code), packedLow (code)); break;
        case kindController: pages.showController (packedHigh (code), packedLow (code)); break;
        case kindPitchBend:  pages.showPitchBend (packedHigh (code)); break;
        case eventParameter: pages.showParameterChange (eventHigh (code), eventLow (code)); break;
        case eventReloaded:  pages.refreshAll(); break;
        case eventOnline:    onLine(); break;
        case eventOffline:   offLine(); break;
        case eventTransferFinished: root.transfers.endTransfer(); break;
        case eventTransferProgress: root.transfers.showTransferProgress (eventHigh (code), eventLow (code)); break;
        case eventBankChanged:      pages.refillBankGrid(); break;
        default: break;
    }
}

void ControllerEventView::onLine()
{
    root.pages.showStatus (AppBar::onlineText());
    root.dialogs.showOnline();
}

void ControllerEventView::offLine()
{
    root.pages.showStatus (AppBar::offlineText());
    root.dialogs.showOffline();
}
