#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

/** Changes to a shared file of entries that could not be written into it: the instance that
    made them closed while another process held the folder's lock, or while another program was
    writing the file, or the file could not be written at all; or a running instance has been
    kept from the file for a while. They wait beside the file, each set in a small file of its
    own, "<file name>.<yyyymmdd-hhmmss-mmm>-<16 hex digits>.pending", which only its writer ever
    writes, so it is written (whole, through a temporary file) without the lock. The time is UTC
    and never goes back within one process (a clock set back or a change to winter time would
    otherwise put a later set first); the first 8 hex digits count the process's sets, the last 8
    are random. Whoever holds the lock next puts them into the file, oldest first: it first
    claims each set by renaming it to "<set name>.merging" (a set it cannot claim waits for a
    later holder), writes the file, then removes the claimed sets (one that cannot be removed is
    renamed to a backup name). The file's record of merged sets (MergedSets), written before the
    file, keeps a set the file holds from being merged twice: after a holder killed once its
    write was done, or when the set can be neither removed nor renamed. A claimed set that the
    file does not hold (its holder was killed before writing) is renamed back by the next holder.

    Layout of a set: the 16 characters "Quorix pending 1", the number of changes, then for each
    the entry's index, its length and its bytes; numbers are 32 bits, least significant byte
    first.

    Earlier versions named sets in local time, with 16 random hex digits: such a name is read in
    local time (when the set's own time of change does not say otherwise), so that sets of both
    forms apply in the order they were made. A set that cannot be opened or read now (another
    program holds it, no more files may be opened) waits, and so do the sets after it; only a
    set read whole and found malformed is set aside.

    Holds no lock: finding and retiring sets is for the lock's holder (EntryFileStore). */
class PendingChanges
{
public:
    using Entries = std::vector<std::string>;
    /** An entry's index and its new value, in the order they are applied. */
    using Changes = std::vector<std::pair<size_t, std::string>>;

    /** A set found beside the file; no changes when it could not be read as one. */
    struct Found
    {
        juce::File file;
        std::optional<Changes> changes;
        /** It could not be opened or read now: it says nothing about itself and waits. */
        bool unreadable = false;
    };

    PendingChanges (juce::File place, size_t readLimit);

    /** Writes a new set beside the file; false when it could not be written. */
    bool leave (const Changes& changes) const;

    /** Leaves `changes` as this writer's newest set and removes `previous` (its older one, when
        given); the new set's file, or a null file when it could not be written. */
    juce::File replace (const Changes& changes, const juce::File& previous) const;

    /** Every set beside the file, oldest first; sets another holder has claimed count too. */
    std::vector<Found> find() const;

    /** The readable sets' changes applied to `entries` in order; an index beyond them is ignored. */
    static void apply (const std::vector<Found>& found, Entries& entries);

    /** For the lock's holder before it merges: the readable sets renamed to their claimed names
        (those that could not be renamed are left out); malformed ones are set aside under a
        backup name. A set that could not be read ends the claim: it and the sets after it wait. */
    std::vector<Found> claim (const std::vector<Found>& found) const;
    /** The merge did not reach the file: the claimed sets get their names back. */
    void release (const std::vector<Found>& claimed) const;
    /** The merge is in the file: the claimed sets are removed, or set aside where they cannot be. */
    void discard (const std::vector<Found>& claimed) const;
    /** For the lock's holder: sets a killed holder had claimed get their names back. */
    void restoreClaimed() const;

    /** For the lock's holder: removes the sets named in `merged` (by their set names), which
        the file already holds, or sets them aside; returns the names of those still there. */
    std::vector<juce::String> retireMerged (const std::vector<juce::String>& merged) const;

    /** The set's own name, also while it is claimed. */
    static juce::String setNameOf (const juce::File& set);

    /** When the set named `name` was made (milliseconds since 1970): UTC names as they are, names
        of earlier versions in local time unless `changedMs` (its file's time of change) lies
        near their UTC reading only. Nothing for a name that is no set name. */
    std::optional<juce::int64> madeAt (const juce::String& name, std::optional<juce::int64> changedMs) const;

    /** Once the sets' changes are in the file: removes the sets, and sets aside (under a backup
        name) any that could not be read or removed, so nothing is lost and nothing is merged twice. */
    void retire (const std::vector<Found>& found) const;

    /** Removes the temporary files of sets whose writer was killed. A set is written without the
        lock, so only leftovers older than `leftoverAgeMinutes` count. */
    int removeLeftovers() const;

    /** The name of a set made at `when` (named in UTC). */
    juce::File setFileFor (juce::Time when, juce::uint64 number) const;
    /** Whether `name` is the name of one of this file's sets. */
    bool isSetName (const juce::String& name) const;
    /** The name a set has while a holder merges it. */
    static juce::File claimedFileOf (const juce::File& set);

    /** The time a set made at `nowMs` (milliseconds since 1970) is named for in this process:
        never earlier than, nor equal to, the one named before. */
    static juce::int64 stampFor (juce::int64 nowMs);

    static juce::MemoryBlock encode (const Changes& changes);
    static std::optional<Changes> decode (const juce::MemoryBlock& bytes);

    static constexpr int leftoverAgeMinutes = 10;
    /** No entry file has anywhere near this many entries. */
    static constexpr juce::uint32 indexLimit = 1 << 16;

private:
    static bool renameSet (const juce::File& from, const juce::File& to);
    bool setAside (const juce::File& set) const;

    juce::File place;
    size_t limit;
};
