/*
 * Shows file dialogs without waiting for them and reads program and bank files into memory. A
 * dialog's answer arrives through a callback: browseForFileToOpen() leaves the choice in
 * `chosenFile`, from which loadSingleProgram() reads, while loadBankFile() is handed its file.
 * Both loaders go through readFileBytes() and report failure as false. A dialog that has answered
 * moves from `dialog` to `answered` and is destroyed by a later message, as its own code may still
 * be running. The callbacks hold a SafePointer, since they can outlive this component.
 */
#include "FileMan.h"

#include <memory>

namespace
{
struct DialogKind
{
    // Kinds up to 7 are for loading, those from 101 for saving or creating a file; setFileType()
    // finds an entry by this number.
    int kind;
    const char* title;
    const char* patterns;   // separated by semicolons, in the order the dialog lists them
    const char* typeText;
};

const DialogKind dialogKinds[] = {
    { 1, "Load Single Mopho Program", "*.m_p;*.syx", "application/dsi m_p;application/dsi syx" },
    { 2, "Load Mopho Main Settings", "*.m_m;*.syx", "application/dsi m_m;application/dsi syx" },
    { 3, "Load Mopho Program Bank", "*.m_b;*.syx", "application/dsi m_b;application/dsi syx" },
    { 4, "Load Program Library", "*.m_l;*.m_b", "application/dsi m_l;application/dsi m_b;application/dsi syx" },
    { 5, "Load Sequence Templates", "*.m_s", "application/dsi m_s" },
    { 6, "Load Mopho Data", "*.mph", "application/dsi mph" },
    { 7, "Load Sysex File", "*.syx", "syx" },
    { 101, "Save Mopho Program", "*.m_p;*.syx", "application/dsi m_p;application/dsi syx" },
    { 102, "Save Mopho Main Settings", "*.m_m;*.syx", "application/dsi m_m;application/dsi syx" },
    { 103, "Save Mopho Program Bank", "*.m_b;*.syx", "application/dsi m_b;application/dsi syx" },
    { 104, "Save Mopho Program Library", "*.m_l", "application/dsi m_l" },
    { 105, "Save Sequence Templates", "*.m_s", "application/dsi m_s" },
    { 106, "Save Mopho Data", "*.mph", "application/dsi mph" },
    { 200, "Create Cubase Patchname File", "*.txt", ".txt" },
    { 201, "Create Cakewalk Instrument", "*.ins", ".ins" },
};

// Both limits draw the same line: a file of 9 bytes is refused, one of 10 is looked at.
constexpr int smallestProgramFile = 10;
constexpr int largestUselessBankFile = 9;
}

FileMan::FileMan() = default;
FileMan::~FileMan()
{
    closeFileDialogs();
}

void FileMan::browseForFileToOpen (int kind, std::function<void (bool confirmed)> confirmed)
{
    setFileType (kind);
    juce::Component::SafePointer<FileMan> stillThere (this);

    showFileDialog (dialogTitle, filterText(), false, [stillThere, confirmed = std::move (confirmed)] (const juce::File& file)
    {
        if (stillThere == nullptr)
            return;

        // File() stands for a cancelled dialog, so the earlier choice stays.
        if (file != juce::File())
            stillThere->chosenFile = file;

        if (confirmed)
            confirmed (file != juce::File());
    });
}

void FileMan::showFileDialog (const juce::String& title, const juce::String& patterns, bool forSaving,
                              std::function<void (const juce::File& file)> chosen)
{
    // One dialog at a time: an open one goes without an answer.
    if (dialog != nullptr && ! dialog->isOpen())
        retireAnsweredDialog();
    else
        dialog.reset();

    juce::Component::SafePointer<FileMan> stillThere (this);

    dialog = std::make_unique<FileDialog> (title, patterns, forSaving, dialogHolds.getComponent(),
                                           [stillThere, chosen = std::move (chosen)] (const juce::File& file)
    {
        if (stillThere == nullptr)
            return;

        // Moved out of `dialog` before the answer is passed on: `chosen` may open the next dialog,
        // and that must not destroy the one whose callback is running.
        stillThere->retireAnsweredDialog();

        if (chosen)
            chosen (file);
    });
}

void FileMan::retireAnsweredDialog()
{
    if (dialog == nullptr || dialog->isOpen())
        return;

    // Only ownership moves here; the object itself lives on until the message posted below empties
    // the list.
    answered.push_back (std::move (dialog));

    juce::MessageManager::callAsync ([stillThere = juce::Component::SafePointer<FileMan> (this)]
    {
        if (stillThere != nullptr)
            stillThere->answered.clear();
    });
}

void FileMan::closeFileDialogs()
{
    dialog.reset();
    answered.clear();
}

FileDialog* FileMan::openDialog() const
{
    return dialog != nullptr && dialog->isOpen() ? dialog.get() : nullptr;
}

// An unknown kind is still stored and empties the patterns, but the title and the description stay
// those of the kind before.
void FileMan::setFileType (int kind)
{
    fileType = kind;
    filePatterns.clear();

    for (const auto& entry : dialogKinds)
    {
        if (entry.kind == kind)
        {
            dialogTitle = entry.title;
            fileDescription = entry.typeText;
            filePatterns.addTokens (entry.patterns, ";", {});
            return;
        }
    }
}

// Kind 1, for example, gives "*.m_p;*.syx;".
juce::String FileMan::filterText() const
{
    juce::String text;

    for (const auto& pattern : filePatterns)
        text << pattern << ";";

    return text;
}

// Empties the member `fileBytes` as well, so a failed read leaves no bytes of an earlier file
// there. A missing, oversized or unreadable file gives an empty array, which the callers catch by
// their size limits.
juce::Array<juce::uint8> FileMan::readFileBytes (const juce::File& file)
{
    fileBytes.clear();

    if (! file.existsAsFile() || file.getSize() > largestReadableFile)
        return {};

    juce::MemoryBlock block;

    if (! file.loadFileAsData (block))
        return {};

    return { static_cast<const juce::uint8*> (block.getData()), (int) block.getSize() };
}

// Returns the first message with its F0 and F7 included, and nothing when either is missing. In 00
// F0 01 F7 the start is 1 and the end 3, so 3 - 1 + 1 = 3 bytes are copied.
juce::Array<juce::uint8> FileMan::extractFirstSysEx (const juce::Array<juce::uint8>& bytes)
{
    const int start = bytes.indexOf (0xF0);

    if (start < 0)
        return {};

    for (int i = start + 1; i < bytes.size(); ++i)
        if (bytes.getUnchecked (i) == 0xF7)
            return { bytes.begin() + start, i - start + 1 };

    return {};
}

bool FileMan::loadProgramFile (const juce::File& file)
{
    fileBytes = readFileBytes (file);

    if (fileBytes.size() < smallestProgramFile)
        return false;

    const auto message = extractFirstSysEx (fileBytes);

    if (message.isEmpty())
        return false;

    // A message that holds no program leaves the program read before, and its message, as they were.
    auto program = std::make_unique<DSI_Program>();

    if (! program->loadFromBytes (message))
        return false;

    sysExBytes = message;
    loadedProgram = std::move (program);
    return true;
}

bool FileMan::loadSingleProgram()
{
    sysExBytes.clear();
    return loadProgramFile (chosenFile);
}

// Unlike loadProgramFile(), this replaces `loadedProgram` before reading, so the program loaded
// earlier is gone even when the bank turns out to be unusable.
bool FileMan::loadBankFile (const juce::File& file)
{
    loadedProgram = std::make_unique<DSI_Program>();
    fileBytes = readFileBytes (file);

    if (fileBytes.size() <= largestUselessBankFile)
        return false;

    if (loadedProgram->collectProgramDumps (fileBytes) == 0)
        return false;

    // From here on `fileBytes` holds the program's own `data`, no longer the file as it was read.
    fileBytes = loadedProgram->data;
    return true;
}
