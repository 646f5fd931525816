/*
 * Turns the controller's numeric event codes into calls on the pages, transfers and dialogs of the
 * main component. The kind of a code selects the call, and the remaining bits carry its arguments,
 * split in one of two ways depending on the kind. Unknown kinds are ignored.
 */
#include "ControllerEventView.h"

#include "AppBar.h"
#include "MainComp.h"

namespace
{
constexpr juce::uint32 kindNoteOff = 0x80;
constexpr juce::uint32 kindNoteOn = 0x90;
constexpr juce::uint32 kindController = 0xB0;
constexpr juce::uint32 kindPitchBend = 0xE0;
constexpr juce::uint32 kindParameter = 0x100;
constexpr juce::uint32 kindReloaded = 0x110;
constexpr juce::uint32 kindOnline = 0x120;
constexpr juce::uint32 kindOffline = 0x130;
constexpr juce::uint32 kindTransferFinished = 0x160;
constexpr juce::uint32 kindTransferProgress = 0x170;
constexpr juce::uint32 kindBankChanged = 0x190;
}

ControllerEventView::ControllerEventView (MainComp& owner)
    : root (owner)
{
}

void ControllerEventView::handleStateEvent (juce::uint32 code)
{
    // This split holds two seven-bit numbers: 60 * 128 + 100 = 7780 gives hi 60 and lo 100.
    const int hi = (int) ((code >> 7) & 0x7F);
    const int lo = (int) (code & 0x7F);
    auto& pages = root.pages;

    switch (eventKind (code))
    {
        case kindNoteOff:    pages.showNoteOff (lo); break;
        case kindNoteOn:     pages.showNoteOn (hi, lo); break;
        case kindController: pages.showController (hi, lo); break;
        case kindPitchBend:  pages.showPitchBend (hi); break;
        // Parameters and transfer progress use whole bytes instead, because a value may need eight
        // bits: 20 * 256 + 164 = 5284 is parameter 20 at 164, where the seven-bit split would lose
        // the top bit of the value.
        case kindParameter:  pages.showParameterChange ((int) ((code >> 8) & 0xFF), (int) (code & 0xFF)); break;
        case kindReloaded:   pages.refreshAll(); break;
        case kindOnline:     onLine(); break;
        case kindOffline:    offLine(); break;
        case kindTransferFinished: root.transfers.endTransfer(); break;
        case kindTransferProgress: root.transfers.showTransferProgress ((int) ((code >> 8) & 0xFF), (int) (code & 0xFF)); break;
        case kindBankChanged:      pages.refillBankGrid(); break;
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
