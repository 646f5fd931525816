#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

#include "SharedFile.h"

/** The record, beside a shared file of entries, of which sets of waiting changes (PendingChanges)
    the file already holds: "<file name>.merged". A holder of the lock writes it (whole, through a
    temporary file) before it replaces the file with a merge, naming the sets the new file holds
    and the sets the old one held, each list with a fingerprint of its file's bytes; once the
    merged sets are removed it removes the record, or keeps it for the sets that could not be
    removed. Whichever of the two files is then found, the record says which sets it holds, so a
    holder killed after its write, or a set that can be neither removed nor set aside, never gets
    a set applied twice, whatever the set is called by then.

    Layout: the line "Quorix merged 1", then twice (the new file, then the old one) a line with
    the fingerprint (16 hex digits, 0 for no whole file), a line with the number of sets, and the
    sets' names, one a line.

    Holds no lock: only the lock's holder writes it (EntryFileStore). */
class MergedSets
{
public:
    explicit MergedSets (juce::File placeOfFile);

    /** The sets that the file read as `file` holds: nothing when that cannot be known now (the
        record is there but cannot be read). */
    std::optional<std::vector<juce::String>> heldBy (const SharedFile::Snapshot& file) const;

    /** The sets that every file the record speaks of holds. */
    std::optional<std::vector<juce::String>> heldByBoth() const;

    /** Before a write replaces the file (whose fingerprint is `before`, holding `heldBefore`)
        with `bytes`, which hold `heldAfter`; false when the record could not be written. */
    bool aboutToWrite (juce::uint64 before, const juce::MemoryBlock& bytes,
                       const std::vector<juce::String>& heldBefore, const std::vector<juce::String>& heldAfter) const;

    /** The file holds `bytes` and `left` are the sets it holds that are still there: the record
        keeps only those, and goes when there are none. */
    void settle (const juce::MemoryBlock& bytes, const std::vector<juce::String>& left) const;

    const juce::File& file() const { return record; }

    /** The fingerprint of a file read whole; 0 for anything else (missing, no plain file). */
    static juce::uint64 fingerprintOf (const SharedFile::Snapshot& file);
    static juce::uint64 fingerprintOf (const juce::MemoryBlock& bytes);

private:
    struct Lists
    {
        juce::uint64 after = 0, before = 0;
        std::vector<juce::String> heldAfter, heldBefore;
    };

    /** Nothing when the record is there but cannot be read; empty lists when there is none. */
    std::optional<Lists> read() const;
    bool write (const Lists& lists) const;

    juce::File record;
};
