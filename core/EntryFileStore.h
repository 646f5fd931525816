#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>

#include "SharedFile.h"

/** A file of numbered entries that every instance of the plug-in shares (the user banks'
    program slots, the settings entries), written so that no instance destroys what another one
    stored or what it could not read itself.

    Each instance remembers what it held and what the file held when it last read or wrote the
    file. A write reads the newest file first and puts this instance's own changes on top of it:
    - an entry this instance changed since then gets this instance's value;
    - when another instance wrote the file meanwhile, every other entry keeps the file's value;
    - otherwise every other entry gets this instance's value (which may be its tidied-up form of
      the file's), except one where an earlier write of this instance took the file's value.
    A file that is there but is not a whole file of this kind is renamed beside itself before
    the first write; one that cannot be renamed is left alone and nothing is written. An instance
    that changed nothing writes nothing (unless asked to create a missing file or to save).

    Used on the message thread and by the destroying thread; the file work runs under
    FileStoreLock. */
class EntryFileStore
{
public:
    using Entries = std::vector<std::string>;

    /** How the file's bytes and the entries turn into each other. */
    struct Format
    {
        /** False when the bytes are not a whole file of this kind. */
        bool (*decode) (const juce::MemoryBlock& bytes, Entries& entries);
        juce::MemoryBlock (*encode) (const Entries& entries);
    };

    enum class Write
    {
        changes,            // only when this instance changed something
        changesOrCreate,    // also when the file is missing
        always              // a save the user asked for
    };

    EntryFileStore (juce::File place, size_t readLimit, Format format);

    /** The file as it is now, read under the lock. */
    SharedFile::Snapshot read() const;

    /** The file's entries when the snapshot is a whole file of this kind. */
    std::optional<Entries> decode (const SharedFile::Snapshot& snapshot) const;

    /** Start of tracking: what the file held (nothing usable: no value) and what this instance
        made of it. */
    void track (const std::optional<Entries>& fromFile, const Entries& held);

    /** What this instance holds now is its starting point, not a change of its own (the
        tidying-up done while it starts). */
    void rebase (const Entries& held);

    bool hasChanges (const Entries& held) const;

    /** Writes as `when` says; true when the file holds this instance's changes afterwards (also
        when there was nothing to write). */
    bool write (const Entries& held, Write when);

    /** For a timer: writes the changes once they have stayed the same for one call, or once
        they have been waiting for `longestWaitMs`; returns whether it wrote. */
    bool writeWhenSettled (const Entries& held, juce::uint32 nowMs);

    /** The entries a write would put in the file, given the file's current entries. */
    Entries merged (const Entries& held, const std::optional<Entries>& inFile) const;

    static constexpr juce::uint32 longestWaitMs = 10000;
    /** After a failed write the timer tries again only this much later. */
    static constexpr juce::uint32 retryAfterFailureMs = 30000;

    const SharedFile& file() const { return shared; }

private:
    void written (const Entries& held, const Entries& result);

    SharedFile shared;
    Format format;

    /** What this instance held when it last read or wrote the file. */
    Entries baseline;
    /** The file's entries then; empty when the file was missing or unusable. */
    Entries synced;
    /** Per synced entry: this instance's value stood for the file's value then. */
    std::vector<bool> heldStandsForFile;

    Entries lastSeen;
    std::optional<juce::uint32> waitingSince;
    std::optional<juce::uint32> noRetryBefore;
};
