#pragma once

#include <juce_core/juce_core.h>

#include <memory>

#include "core/model/DSI_Program.h"

class MidiCntrState;

/** The program the user copied, from the edit buffer or from a bank slot, and pasting it into
    either. It owns the copied program; it lives as long as one editor. Message thread only. */
class ProgramClipboard
{
public:
    explicit ProgramClipboard (MidiCntrState& state);

    /** The edit buffer copied. */
    void copyProgram();
    /** Program `program` of bank `bank` copied, whatever the edit buffer holds. */
    void copySlot (int bank, int program);
    /** The copy into program `program` of bank `bank` or, with toBank false, into the edit
        buffer; nothing while nothing was copied. */
    void pasteProgram (bool toBank, int bank, int program);
    /** The edit buffer stored into itself: every page shows it again. */
    void repostEditBuffer();

    /** "Paste " followed by the copied program's name, or alone while nothing was copied. */
    juce::String pasteItemText() const;

    void clear();

    std::unique_ptr<DSI_Program> clipboard;
    bool clipboardFilled = false;

private:
    void copy (const juce::Array<juce::uint8>& record);

    MidiCntrState& state;

    JUCE_DECLARE_NON_COPYABLE (ProgramClipboard)
};
