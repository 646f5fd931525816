#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>

#include "UserBankFileStore.h"
#include "core/model/Bank_Program.h"

/** The eight numbered banks, the working bank that holds the edit buffer and the host's
    programs, and the user-bank file every instance shares.

    Threads: the message thread edits the banks; the host's threads read and replace them
    through the chunk and program paths (`Bank_Program` guards its own data); the instance's
    destructor writes the file at close on whatever thread destroys it. Owns the banks and the
    file's store.
*/
class BankSet
{
public:
    static constexpr int numberedBanks = 8;

    static juce::File file();

    /** Fills the user banks from `fileBytes`, the start-up read of the file (factory banks
        where it holds none), the factory banks from the built-in data, and makes the working
        bank. */
    void create (const juce::Array<juce::uint8>& fileBytes);
    /** The user banks from `fileBytes` (the start-up read), with the programs other instances
        left waiting beside the file. */
    void loadUserBanks (const juce::Array<juce::uint8>& fileBytes);
    /** Reads the file again as at start-up and fills the user banks from it. */
    void loadUserBanks() { loadUserBanks (startUpRead()); }
    /** The four user banks as the file holds them. */
    juce::Array<juce::uint8> fileImage() const;
    /** The file as it is now (at most the layout's length); empty when there is none. */
    juce::Array<juce::uint8> readFile() const;
    /** The start-up read: as readFile(), and what the file holds becomes this instance's
        starting point, which its writes are measured against. Once, as the instance starts. */
    juce::Array<juce::uint8> startUpRead() { return fileStore.load(); }
    /** Writes the user-bank slots this instance changed onto the newest file (creating a missing
        one); true when the file holds them afterwards. */
    bool writeFile();
    void writeWhenSettled (juce::uint32 nowMs) { fileStore.writeWhenSettled (fileImage(), nowMs); }
    bool writeAtClose (double giveUpAtMs) { return fileStore.writeAtClose (fileImage(), EntryFileStore::Write::changesOrCreate, giveUpAtMs); }

    juce::Array<Bank_Program*> bankList;
    std::unique_ptr<Bank_Program> workingBank;
    std::atomic<int> currentProgram { 0 };
    UserBankFileStore fileStore { file() };

    /** The eight numbered banks, owned; `bankList` reaches the same banks by number. */
    std::array<std::unique_ptr<Bank_Program>, numberedBanks> banks;

private:
    // Factory bank that fills each numbered bank when no user-bank file supplies it.
    static constexpr int factoryBankOf[numberedBanks] = { 0, 1, 2, 0, 0, 1, 2, 0 };

};
