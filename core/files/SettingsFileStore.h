#pragma once

#include <juce_core/juce_core.h>

#include "EntryFileStore.h"

/** The settings file: 8-bit text, each entry between "^|" and "|^", shared by every instance
    of the plug-in.

    A file that cannot be read, is larger than any settings file can be, or holds two entries or
    fewer is unusable: the instance starts on the defaults, and the file is renamed beside itself
    before this instance first writes. So is one with entries after a zero byte (where the text
    ends), though the instance starts on the entries before it. Entries beyond the 50 loaded (a
    later version's) are kept by every write as the file holds them. A missing file is created with the defaults at start-up
    when the folder's lock can be had at once, else by the instance's first write.
    Each write puts only the entries this instance changed on top of the newest file
    (EntryFileStore); start-up's own corrections of the entries are no changes. */
class SettingsFileStore
{
public:
    /** Entries taken from the file at start-up. */
    static constexpr int loadedCount = 50;
    /** A settings file holds a few hundred bytes; anything beyond this is no settings file. */
    static constexpr size_t readLimit = 64 * 1024;

    explicit SettingsFileStore (juce::File place);

    struct Loaded
    {
        juce::StringArray entries;   // 50: the file's first ones, or the defaults
        bool invalid = false;        // the file was read and found unusable
    };

    /** The start-up read (EntryFileStore::open); a missing file is first written with the
        defaults when the lock can be had at once. Entries that instances closed without the lock
        left waiting beside the file are in the result. */
    Loaded load (const juce::String& version);

    /** What the instance holds at the end of its start-up is its starting point. */
    void rebase (const juce::StringArray& settings);

    bool hasChanges (const juce::StringArray& settings) const;
    bool write (const juce::StringArray& settings, EntryFileStore::Write when);
    bool writeWhenSettled (const juce::StringArray& settings, juce::uint32 nowMs);
    /** The last write of an instance (EntryFileStore::writeAtClose). */
    bool writeAtClose (const juce::StringArray& settings, EntryFileStore::Write when, double giveUpAtMs);

    /** The 50 entries a new file holds; the first is `version`. */
    static juce::StringArray defaults (const juce::String& version);
    static juce::String format (const juce::StringArray& entries);
    static juce::StringArray parse (const juce::String& text);

    /** The file's text, each byte one character, up to the first zero byte; empty when the file
        is missing, no plain file, larger than the bound, or shorter than 6 characters. */
    static juce::String readText (const juce::File& file);

    /** The text as 8-bit bytes; a character beyond 255 is written as '?'. */
    static juce::MemoryBlock bytesOf (const juce::String& text);

    const juce::File& place() const { return store.file().place(); }
    const EntryFileStore& entries() const { return store; }

private:
    static juce::String textOf (const SharedFile::Snapshot& snapshot);
    static EntryFileStore::Entries entriesOf (const juce::StringArray& entries);
    static juce::StringArray stringsOf (const EntryFileStore::Entries& entries);
    static bool decode (const juce::MemoryBlock& bytes, EntryFileStore::Entries& entries);
    static juce::MemoryBlock encode (const EntryFileStore::Entries& entries);
    static bool fits (size_t index, const std::string& value);

    EntryFileStore store;
};
