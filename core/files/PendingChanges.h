#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

/** Changes to a shared file of entries that could not be written into it: the instance that
    made them closed while another process held the folder's lock, or while another program was
    writing the file. They wait beside the file, each set in a small file of its own,
    "<file name>.<yyyymmdd-hhmmss-mmm>-<16 hex digits>.pending", which only its writer ever
    writes, so it is written (whole, through a temporary file) without the lock. Whoever holds
    the lock next puts them into the file, oldest first, and removes them.

    Layout of a set: the 16 characters "Quorix pending 1", the number of changes, then for each
    the entry's index, its length and its bytes; numbers are 32 bits, least significant byte
    first.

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
    };

    PendingChanges (juce::File place, size_t readLimit);

    /** Writes a new set beside the file; false when it could not be written. */
    bool leave (const Changes& changes) const;

    /** Every set beside the file, oldest first. */
    std::vector<Found> find() const;

    /** The readable sets' changes applied to `entries` in order; an index beyond them is ignored. */
    static void apply (const std::vector<Found>& found, Entries& entries);

    /** Once the sets' changes are in the file: removes the sets, and sets aside (under a backup
        name) any that could not be read, so nothing is lost and nothing is merged twice. */
    void retire (const std::vector<Found>& found) const;

    /** Removes the temporary files of sets whose writer was killed. A set is written without the
        lock, so only leftovers older than `leftoverAgeMinutes` count. */
    int removeLeftovers() const;

    /** The name of a set made at `when`. */
    juce::File setFileFor (juce::Time when, juce::uint64 number) const;
    /** Whether `name` is the name of one of this file's sets. */
    bool isSetName (const juce::String& name) const;

    static juce::MemoryBlock encode (const Changes& changes);
    static std::optional<Changes> decode (const juce::MemoryBlock& bytes);

    static constexpr int leftoverAgeMinutes = 10;
    /** No entry file has anywhere near this many entries. */
    static constexpr juce::uint32 indexLimit = 1 << 16;

private:
    juce::File place;
    size_t limit;
};
