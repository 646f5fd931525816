/*
 * Runs bank transfers between the editor and the synthesizer behind a modal progress box, and
 * moves single programs and whole banks between the edit buffer, a clipboard and files. A transfer
 * goes from startBankTransfer, through showTransferProgress as programs pass, to endTransfer,
 * which clears the flags in the shared state that mark it as running. File work is handed to
 * chooseFile as a callback, which does the reading or writing once a file has been chosen.
 */
#include "MainComp.h"

#include "MIDI_OUT_Control.h"
#include "SafeFileWriter.h"

namespace
{
// The controller's SysEx request type for one stored program.
constexpr int programRequest = 5;
// FileMan's dialog kind for a bank.
constexpr int saveBankKind = 103;
}

void MainComp::startBankTransfer (int kind, int bank)
{
    // The transmitter and box of an earlier transfer go first, so a restart leaves one of each at
    // most.
    transmitter.reset();
    closeProgressBar();

    progressBar = std::make_unique<ProgBar> (designWidth, designHeightOfWindow());
    editorScale().apply (*progressBar);
    addChildComponent (progressBar.get());
    state.transferShown = true;
    state.transferKind = kind;
    progressBar->setAlwaysOnTop (true);
    progressBar->cancelButton.addChangeListener (this);
    progressBar->enterModalState (true);

    if (kind == transmitBank || kind == transmitAllBanks)
    {
        // A single bank is passed as both ends of the range; for all banks the range ends at
        // userBankCount - 1.
        transmitter = std::make_unique<BankTransmitter> (state, bank, kind == transmitAllBanks ? userBankCount - 1 : bank);
        transmitter->start();
        return;
    }

    if (kind != receiveBank && kind != receiveAllBanks)
        return;

    // The controller asks for each following program as each dump arrives.
    state.bulkReceive = true;
    // Sent after bulkReceive is set, so that even an immediate reply finds the flag. The request
    // names program 0, where the run through the bank begins.
    state.sendRequest (programRequest, bank, 0);
}

void MainComp::endTransfer()
{
    state.transferShown = false;
    state.bulkReceive = false;
    state.transferKind = noTransfer;
    transmitter.reset();
    closeProgressBar();
}

void MainComp::closeProgressBar()
{
    if (progressBar == nullptr)
        return;

    progressBar->setVisible (false);
    // The box leaves its modal state before it is destroyed.
    progressBar->exitModalState (0);
    progressBar.reset();
}

void MainComp::showTransferProgress (int bank, int program)
{
    if (progressBar != nullptr)
        progressBar->showProgress (program, transferLocationText (bank, program));
}

//==================================================================================================
// Programs

int MainComp::editBufferCategory() const
{
    // An edit buffer too short to hold the category byte reads as category 0.
    const auto buffer = state.workingBank->getEditBuffer();
    return buffer.size() > categoryByte ? buffer[categoryByte] : 0;
}

void MainComp::copyProgram()
{
    clipboard = std::make_unique<DSI_Program>();
    clipboard->setData (state.workingBank->getEditBuffer());
    clipboardFilled = true;
    repostEditBuffer();
}

void MainComp::pasteProgram (bool toBank, int bank, int program)
{
    // Pasting before the first copyProgram does nothing.
    if (! clipboardFilled || clipboard == nullptr)
        return;

    state.storeProgram (toBank, bank, program, clipboard->data);
}

void MainComp::repostEditBuffer()
{
    state.storeProgram (false, 0, 0, state.workingBank->getEditBuffer());
}

void MainComp::sendEditBuffer()
{
    if (state.midiOut != nullptr)
        state.midiOut->sendSysEx (DSI_Program::frameEditBufferDump (state.workingBank->getEditBuffer()));
}

void MainComp::readProgramFile (std::function<void (const juce::Array<juce::uint8>& record)> read)
{
    chooseFile (FileMan::singleProgramKind, [this, read = std::move (read)] (const juce::File& file)
    {
        // The reader is called only when the file loaded and gave a program with data, so callers
        // must not count on being called.
        if (fileMan.loadProgramFile (file) && fileMan.loadedProgram != nullptr && ! fileMan.loadedProgram->data.isEmpty())
            read (fileMan.loadedProgram->data);
    });
}

void MainComp::loadBankFile (int bank, std::function<void()> loaded)
{
    if (state.bankList[bank] == nullptr || bank >= userBankCount)
        return;

    chooseFile (FileMan::programBankKind, [this, bank, loaded = std::move (loaded)] (const juce::File& file)
    {
        // The bank is looked up again here, because it may have gone while the file was being
        // chosen.
        auto* target = state.bankList[bank];

        if (target == nullptr || ! fileMan.loadBankFile (file))
            return;

        target->importProgramDumps (fileMan.fileBytes);
        loaded();
    });
}

bool MainComp::writeFile (const juce::File& file, const juce::Array<juce::uint8>& bytes)
{
    return SafeFileWriter::replaceContents (file, bytes.getRawDataPointer(), (size_t) bytes.size());
}

// A negative bank marks the record as the edit buffer: it is framed without a location and the
// program number is ignored. Bank 2 with program 5 gives a program dump addressed to that slot.
void MainComp::saveProgramFile (int bank, int program, const juce::Array<juce::uint8>& record)
{
    // The bytes are framed now: what is saved is the program as it was when the user asked.
    const auto bytes = bank < 0 ? DSI_Program::frameEditBufferDump (record) : WriteSnd::programDump (bank, program, record);
    chooseFile (saveProgramKind, [bytes] (const juce::File& file) { writeFile (file, bytes); });
}

void MainComp::saveBankFile (int bank)
{
    const auto* source = state.bankList[bank];

    if (source == nullptr)
        return;

    // All dumps are joined in program order before the file is chosen, so later edits to the bank
    // do not reach the file.
    juce::Array<juce::uint8> bytes;

    for (int p = 0; p < Bank_Program::programCount; ++p)
        bytes.addArray (WriteSnd::programDump (bank, p, source->getProgramData (p)));

    chooseFile (saveBankKind, [bytes] (const juce::File& file) { writeFile (file, bytes); });
}
