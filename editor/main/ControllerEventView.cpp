#include "ControllerEventView.h"

#include "AppBar.h"
#include "MainComp.h"
#include "MidiCode.h"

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
    const int hi = (int) ((code >> 7) & 0x7F);
    const int lo = (int) (code & 0x7F);
    auto& pages = root.pages;

    switch (MidiCode::kindOf (code))
    {
        case kindNoteOff:    pages.showNoteOff (lo); break;
        case kindNoteOn:     pages.showNoteOn (hi, lo); break;
        case kindController: pages.showController (hi, lo); break;
        case kindPitchBend:  pages.showPitchBend (hi); break;
        case MidiCode::eventParameter:  pages.showParameterChange ((int) ((code >> 8) & 0xFF), (int) (code & 0xFF)); break;
        case MidiCode::eventReloaded:   pages.refreshAll(); break;
        case MidiCode::eventOnline:     onLine(); break;
        case MidiCode::eventOffline:    offLine(); break;
        case MidiCode::eventTransferFinished: root.transfers.endTransfer(); break;
        case MidiCode::eventTransferProgress: root.transfers.showTransferProgress ((int) ((code >> 8) & 0xFF), (int) (code & 0xFF)); break;
        case MidiCode::eventBankChanged:      pages.refillBankGrid(); break;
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
