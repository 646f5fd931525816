#include "ProgramClipboard.h"

#include "MidiCntrState.h"

ProgramClipboard::ProgramClipboard (MidiCntrState& controller)
    : state (controller)
{
}

void ProgramClipboard::copy (const juce::Array<juce::uint8>& record)
{
    program = std::make_unique<DSI_Program>();
    program->setData (record);
    filled = true;
    repostEditBuffer();
}

void ProgramClipboard::copyProgram()
{
    copy (state.banks.workingBank->getEditBuffer());
}

void ProgramClipboard::copySlot (int bank, int programNumber)
{
    if (auto* slotBank = state.banks.bankList[bank])
        copy (slotBank->getProgramData (programNumber));
}

void ProgramClipboard::pasteProgram (bool toBank, int bank, int programNumber)
{
    if (! filled || program == nullptr)
        return;

    state.storeProgram (toBank, bank, programNumber, program->data);
}

void ProgramClipboard::repostEditBuffer()
{
    state.storeProgram (false, 0, 0, state.banks.workingBank->getEditBuffer());
}

juce::String ProgramClipboard::pasteItemText() const
{
    return filled && program != nullptr ? "Paste " + program->getName() : juce::String ("Paste ");
}

void ProgramClipboard::clear()
{
    program.reset();
}
