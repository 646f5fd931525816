#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

#include "EntryFileStore.h"

/** The user-bank file: the four user banks' 512 program slots between an opening and a closing
    text, shared by every instance of the plug-in.

    Only a file of exactly the layout's length counts as whole; anything else there (shorter,
    longer, a folder, a link that leads nowhere) is still read as far as it goes at start-up, but
    is renamed beside itself before this instance first writes. Each write puts only the slots
    this instance changed on top of the newest file (EntryFileStore). */
class UserBankFileStore
{
public:
    static constexpr int bankCount = 4;
    static constexpr int slotSize = 256;
    static constexpr int slotsPerBank = 128;
    static constexpr int bankBytes = slotSize * slotsPerBank;
    static constexpr int openingSize = 14;
    static constexpr int closingSize = 13;
    static constexpr int fileSize = openingSize + bankCount * bankBytes + closingSize;

    explicit UserBankFileStore (juce::File place);

    /** The file's first bytes (at most the layout's length); empty when there is no plain file. */
    juce::Array<juce::uint8> read() const;

    /** The start-up read (EntryFileStore::open): as read(), and the file's slots are remembered
        when it is whole. */
    juce::Array<juce::uint8> load();

    /** The image of what the user banks hold once loaded: this instance's starting point. Returns
        it with the programs that instances closed without the lock left waiting beside the file. */
    juce::Array<juce::uint8> track (const juce::Array<juce::uint8>& image);

    bool hasChanges (const juce::Array<juce::uint8>& image) const;
    bool write (const juce::Array<juce::uint8>& image, EntryFileStore::Write when);
    bool writeWhenSettled (const juce::Array<juce::uint8>& image, juce::uint32 nowMs);
    /** The last write of an instance (EntryFileStore::writeAtClose). */
    bool writeAtClose (const juce::Array<juce::uint8>& image, EntryFileStore::Write when, double giveUpAtMs);

    /** The file's layout around the four banks' bytes (each 32768 bytes). */
    static juce::Array<juce::uint8> imageOf (const std::array<juce::Array<juce::uint8>, bankCount>& banks);

    static const char* openingText() { return "*Mopho  Data >"; }
    static const char* closingText() { return "< Mopho  Data"; }

    const juce::File& place() const { return store.file().place(); }
    const EntryFileStore& entries() const { return store; }

private:
    static EntryFileStore::Entries slotsOf (const juce::uint8* image, int size);
    static bool decode (const juce::MemoryBlock& bytes, EntryFileStore::Entries& slots);
    static juce::MemoryBlock encode (const EntryFileStore::Entries& slots);
    static bool fits (size_t index, const std::string& value);
    static EntryFileStore::Entries slotsOf (const juce::Array<juce::uint8>& image);
    static juce::Array<juce::uint8> toArray (const juce::MemoryBlock& bytes);

    EntryFileStore store;
    std::optional<EntryFileStore::Entries> slotsInFile;
};
