/*
 * Moves programs and banks between files and the controller's banks, with a callback carrying on
 * once the user has chosen a file. Requests go through chooseFile(), which puts the owner's guard
 * round the callback and calls the replaceable fileChooser. Reading then runs through fileMan,
 * which keeps the chosen file and the loaded data; writing frames the bytes as dumps before the
 * dialog opens and passes them to writeFile().
 */
#include "ProgramFiles.h"

#include "core/controller/MidiCntrState.h"
#include "core/files/SafeFileWriter.h"
#include "core/model/Bank_Program.h"
#include "core/protocol/SysExFrame.h"
#include "editor/desktop/GuardedFileDialog.h"

namespace
{
// FileMan's dialog kinds for writing one program and a bank.
constexpr int saveProgramKind = 101;
constexpr int saveBankKind = 103;
}

ProgramFiles::ProgramFiles (juce::Component& ownerComponent, MidiCntrState& controller)
    : fileChooser ([this] (int kind, FileChoice chosen) { openFileDialog (kind, std::move (chosen)); }),
      owner (ownerComponent),
      state (controller)
{
    // A dialog holds the component that opened it: the editor's pages take no clicks meanwhile.
    fileMan.dialogHolds = &owner;
}

void ProgramFiles::openFileDialog (int kind, FileChoice chosen)
{
    if (kind < saveProgramKind)
    {
        // The reader is this object's own: its answer comes only while this object exists.
        fileMan.browseForFileToOpen (kind, [this, chosen = std::move (chosen)] (bool confirmed)
        {
            chosen (confirmed ? fileMan.chosenFile : juce::File());
        });
        return;
    }

    // The kind is set before the title and the filter text are taken from the same reader.
    fileMan.setFileType (kind);
    GuardedFileDialog::open (fileMan, owner, fileMan.dialogTitle, fileMan.filterText(), true, std::move (chosen));
}

void ProgramFiles::chooseFile (int kind, FileChoice chosen)
{
    // The guard is added here and not in openFileDialog(), so it also covers a chooser put in
    // place of the default one.
    fileChooser (kind, GuardedFileDialog::guard (owner, std::move (chosen)));
}

void ProgramFiles::readProgramFile (std::function<void (const juce::Array<juce::uint8>& record)> read)
{
    chooseFile (FileMan::singleProgramKind, [this, read = std::move (read)] (const juce::File& file)
    {
        // loadSingleProgram() takes no file, so the choice is placed in the reader first; a
        // replaced chooser need not have done so.
        fileMan.chosenFile = file;

        if (fileMan.loadSingleProgram() && fileMan.loadedProgram != nullptr && ! fileMan.loadedProgram->data.isEmpty())
            read (fileMan.loadedProgram->data);
    });
}

void ProgramFiles::loadBankFile (int bank, std::function<void()> loaded)
{
    if (state.bankSet.bankList[bank] == nullptr || bank >= Bank_Program::userBankCount)
        return;

    chooseFile (FileMan::programBankKind, [this, bank, loaded = std::move (loaded)] (const juce::File& file)
    {
        // The bank is looked up again, because the answer may come long after the check made
        // before the dialog opened.
        auto* target = state.bankSet.bankList[bank];
        fileMan.chosenFile = file;

        if (target == nullptr || ! fileMan.loadBankFile (file))
            return;

        target->importProgramDumps (fileMan.fileBytes);
        loaded();
    });
}

bool ProgramFiles::writeFile (const juce::File& file, const juce::Array<juce::uint8>& bytes)
{
    return SafeFileWriter::replaceContents (file, bytes.getRawDataPointer(), (size_t) bytes.size());
}

// Any negative bank selects the edit-buffer form, and `program` is then unused.
void ProgramFiles::saveProgramFile (int bank, int program, const juce::Array<juce::uint8>& record)
{
    // The bytes are framed now: what is saved is the program as it was when the user asked.
    const auto bytes = bank < 0 ? SysExFrame::editBufferDumpOf (record) : SysExFrame::programDumpOf (bank, program, record);
    chooseFile (saveProgramKind, [bytes] (const juce::File& file) { writeFile (file, bytes); });
}

void ProgramFiles::saveBankFile (int bank)
{
    const auto* source = state.bankSet.bankList[bank];

    if (source == nullptr)
        return;

    juce::Array<juce::uint8> bytes;

    // The whole bank is framed in program order before the dialog opens, so edits made while it is
    // open stay out of the file.
    for (int p = 0; p < Bank_Program::programCount; ++p)
        bytes.addArray (SysExFrame::programDumpOf (bank, p, source->getProgramData (p)));

    chooseFile (saveBankKind, [bytes] (const juce::File& file) { writeFile (file, bytes); });
}
