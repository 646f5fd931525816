#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

#include "FileDialog.h"
#include "core/model/DSI_Program.h"

/** The editor's file reader: the dialog kinds with their titles and patterns, and the readers
    for program and bank files. The editor asks for the file itself, with a dialog that does not
    wait; a data holder owned by the editor; message thread only. Every failure just returns
    false: the editor decides what to show. Nothing is ever written to disk. */
class FileMan : public juce::Component
{
public:
    static constexpr int singleProgramKind = 1;
    static constexpr int programBankKind = 3;

    /** Files beyond this size are no program or bank file; they are treated as unreadable. */
    static constexpr juce::int64 largestReadableFile = 64 * 1024 * 1024;

    FileMan();
    ~FileMan() override;

    void setFileType (int kind);
    juce::Array<juce::uint8> readFileBytes (const juce::File& file);
    static juce::Array<juce::uint8> extractFirstSysEx (const juce::Array<juce::uint8>& bytes);
    bool loadProgramFile (const juce::File& file);
    bool loadBankFile (const juce::File& file);
    /** Shows the open dialog of `kind` (its title and patterns, from the user's home folder) and
        returns at once: inside a host a dialog runs no modal loop. A confirmed file becomes
        `chosenFile` and `confirmed` gets true; a cancelled dialog leaves `chosenFile` as it was
        and gives false. Nothing is called once this reader is gone. */
    void browseForFileToOpen (int kind, std::function<void (bool confirmed)> confirmed);

    /** The file dialog (FileDialog) for a file to read or, `forSaving`, to write (asking before
        it replaces one); returns at once. The dialog is this reader's: it closes, with every
        window it opened, when this reader goes (or when the next dialog opens), and `chosen`
        is then never called. Otherwise `chosen` gets the file, or File() when cancelled. */
    void showFileDialog (const juce::String& title, const juce::String& patterns, bool forSaving,
                         std::function<void (const juce::File& file)> chosen);

    /** Closes and destroys the open dialog and its windows at once, without an answer. */
    void closeFileDialogs();

    /** The open dialog, null when none is open. For tests. */
    FileDialog* openDialog() const;

    /** Reads `chosenFile` as a single-program file. `sysExBytes` is emptied first, so it never
        holds the message of an earlier file once another was chosen; a failed read leaves
        `loadedProgram` as it was (loadProgramFile). */
    bool loadSingleProgram();

    /** The patterns, each followed by a semicolon, as the open dialog takes them. */
    juce::String filterText() const;

    int fileType = 0;
    /** The file the user chose in the last dialog confirmed; the editor's dialogs set it. */
    juce::File chosenFile;
    juce::String dialogTitle;
    juce::String fileDescription;
    juce::StringArray filePatterns;
    juce::Array<juce::uint8> fileBytes;
    juce::Array<juce::uint8> sysExBytes;
    std::unique_ptr<DSI_Program> loadedProgram;
    /** The component a dialog holds while it is open (the editor's): a click there brings the
        dialog to the front. Null: the dialog holds nothing. */
    juce::Component::SafePointer<juce::Component> dialogHolds;

private:
    void retireAnsweredDialog();

    std::unique_ptr<FileDialog> dialog;
    // Dialogs that have answered, hidden; destroyed by a later message or with this reader
    // (one may still be inside the click that closed it).
    std::vector<std::unique_ptr<FileDialog>> answered;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileMan)
};
