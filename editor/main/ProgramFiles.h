#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "core/files/FileMan.h"

class MidiCntrState;

/** Program and bank files: asking the user for one and reading it into the edit buffer or a
    bank, or writing a program or a user bank to one. It owns the file reader. The dialogs do
    not wait: the file arrives later, and only while the owning component still exists, since
    a host may close the editor while a dialog is open. Message thread only. */
class ProgramFiles
{
public:
    using FileChoice = std::function<void (const juce::File& file)>;

    /** Asks the user for a file of one of FileMan's kinds to read (kinds below 100) or to write
        (kinds from 101) and returns at once; the chosen file goes to `chosen`, a default File
        when the dialog was cancelled. */
    using FileChooser = std::function<void (int kind, FileChoice chosen)>;

    ProgramFiles (juce::Component& owner, MidiCntrState& state);

    /** Asks for a single-program file; its record goes to `read` once it has been read. */
    void readProgramFile (std::function<void (const juce::Array<juce::uint8>& record)> read);
    /** Asks for a bank file and reads it into a user bank; `loaded` runs once it has been. */
    void loadBankFile (int bank, std::function<void()> loaded);
    /** Asks for a file name and writes the record there as a program dump (or, with bank -1, as
        an edit-buffer dump). */
    void saveProgramFile (int bank, int program, const juce::Array<juce::uint8>& record);
    /** Asks for a file name and writes a user bank there as 128 program dumps. */
    void saveBankFile (int bank);

    /** The platform's file dialog with FileMan's title and patterns for the kind. */
    void openFileDialog (int kind, FileChoice chosen);

    FileMan fileMan;
    /** The file dialog by default; tests stand in a choice of their own. */
    FileChooser fileChooser;

private:
    /** Asks for a file through the chooser; the file is dropped once the owner is gone. */
    void chooseFile (int kind, FileChoice chosen);
    static bool writeFile (const juce::File& file, const juce::Array<juce::uint8>& bytes);

    juce::Component& owner;
    MidiCntrState& state;

    JUCE_DECLARE_NON_COPYABLE (ProgramFiles)
};
