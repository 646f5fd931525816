/*
 * Keeps one copied program record and pastes it through the controller's storeProgram(). Both ways
 * of copying end in copy(), which replaces the earlier program and then reposts the edit buffer. A
 * slot in a bank that does not exist leaves the clipboard as it was.
 */
#include "ProgramClipboard.h"

#include "core/controller/MidiCntrState.h"

ProgramClipboard::ProgramClipboard (MidiCntrState& controller)
    : state (controller)
{
}

void ProgramClipboard::copy (const juce::Array<juce::uint8>& record)
{
    clipboard = std::make_unique<DSI_Program>();
    clipboard->setData (record);
    clipboardFilled = true;
    repostEditBuffer();
}

void ProgramClipboard::copyProgram()
{
    copy (state.bankSet.workingBank->getEditBuffer());
}

void ProgramClipboard::copySlot (int bank, int programNumber)
{
    if (auto* slotBank = state.bankSet.bankList[bank])
        copy (slotBank->getProgramData (programNumber));
}

void ProgramClipboard::pasteProgram (bool toBank, int bank, int programNumber)
{
    // clear() drops the program but leaves the flag set, so the pointer is tested too.
    if (! clipboardFilled || clipboard == nullptr)
        return;

    state.storeProgram (toBank, bank, programNumber, clipboard->data);
}

void ProgramClipboard::repostEditBuffer()
{
    state.storeProgram (false, 0, 0, state.bankSet.workingBank->getEditBuffer());
}

juce::String ProgramClipboard::pasteItemText() const
{
    return clipboardFilled && clipboard != nullptr ? "Paste " + clipboard->getName() : juce::String ("Paste ");
}

void ProgramClipboard::clear()
{
    clipboard.reset();
}
