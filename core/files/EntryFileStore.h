#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "MergedSets.h"
#include "PendingChanges.h"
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
    What was read whole and is not a whole file of this kind is renamed beside itself before the
    first write (and renamed back when the write then fails). A plain file is first read again a
    few times over a fifth of a second, as another program may be writing it in place: one that
    keeps changing meanwhile is left to be written later. A file that is there but cannot be
    opened or read (another program holds it, it may not be read now) tells nothing: it is never
    set aside, and the write waits as for the lock. What cannot be renamed is left alone and
    nothing is written. An instance that changed nothing writes nothing (unless asked to create a
    missing file or to save).

    Nothing is ever written without the folder's lock (FileStoreLock), and the lock is only tried
    briefly while the instance runs: a change that finds it held elsewhere waits for the next try.
    Changes kept from the file for `leaveAfterMs` are also left beside it (PendingChanges), and
    that set is replaced as they change, so a crashing host loses little. At close the wait is
    longer but bounded; changes that still cannot be written, or whose write failed, are left
    beside the file, and whoever holds the lock next (a write, or a start that gets the lock) puts
    them into the file. A set whose values do not fit the file (Format::fits) is set aside whole,
    never applied. The file's record of merged sets (MergedSets) keeps a set it already holds
    from being applied again: after a holder killed once its write was done, or when the set can
    be neither removed nor set aside. A set that cannot be read for now waits, as the file does.
    The same holder removes temporary files that killed writers left behind.

    Entries the file holds beyond those this instance holds, or that it never loaded, keep the
    file's values unless this instance changes them. When this instance sets a change back
    whose set beside the file it cannot withdraw (a holder has claimed it), the entries go
    beside the file again as they are now, in a newer set that comes after the old one.

    At close every wait (the lock, a busy rename, reading a file again) ends at the close's
    deadline.

    Used on the message thread and by the destroying thread; never on the audio thread. */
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
        /** Whether `value` can stand as entry `index` of a whole file (none: any value can). */
        bool (*fits) (size_t index, const std::string& value) = nullptr;
    };

    enum class Write
    {
        changes,            // only when this instance changed something
        changesOrCreate,    // also when the file is missing
        always              // a save the user asked for
    };

    enum class Outcome
    {
        done,       // the file holds this instance's changes (also when there was nothing to write)
        waiting,    // the lock is held elsewhere, or another program is writing the file: later
        failed      // it could not be written (a full disk, a place that takes no file, nothing
                    // could be set aside, a refused rename, a folder that cannot be locked)
    };

    EntryFileStore (juce::File place, size_t readLimit, Format format);

    /** The start-up read, which never waits long: with the lock (when it can be had at once) a
        missing file is first made from `whenMissing` (when given), leftovers of killed writers
        are removed and changes waiting beside the file are put into it; without the lock the
        file is only read, and the changes waiting beside it are applied by track(). */
    SharedFile::Snapshot open (const juce::MemoryBlock* whenMissing = nullptr);

    /** The file as it is now, read without the lock (writes replace it whole). */
    SharedFile::Snapshot read() const;

    /** The file's entries when the snapshot is a whole file of this kind. */
    std::optional<Entries> decode (const SharedFile::Snapshot& snapshot) const;

    /** Start of tracking: what the file held (nothing usable: no value) and what this instance made
        of it. Changes that open() found waiting beside the file are applied to both first: the
        instance starts with them. Returns what the instance holds then. */
    Entries track (std::optional<Entries> fromFile, Entries held);

    /** What this instance holds now is its starting point, not a change of its own (the
        tidying-up done while it starts). */
    void rebase (const Entries& held);

    bool hasChanges (const Entries& held) const;

    /** Writes as `when` says, trying the lock briefly; true when the file holds this instance's
        changes afterwards (also when there was nothing to write). A save the user asked for that
        finds the lock held elsewhere is done by the next settled write. */
    bool write (const Entries& held, Write when);

    /** The same, trying the lock until `giveUpAtMs` (see FileStoreLock). */
    Outcome writeBefore (const Entries& held, Write when, double giveUpAtMs);

    /** The last write of an instance: tries the lock until `giveUpAtMs`, and leaves the changes
        beside the file when they could not be written (the lock held elsewhere, the file being
        written or held by another program, a failed write). True when the changes are in the
        file, or wait beside it for a holder of the lock; false when they could not be written
        for any other reason (even when they could be left beside the file). */
    bool writeAtClose (const Entries& held, Write when, double giveUpAtMs);

    /** For a timer: writes the changes once they have stayed the same for one call, or once
        they have been waiting for `longestWaitMs`; returns whether it wrote. Changes that find
        the lock held elsewhere are tried again at the next call; once they have been kept from
        the file for `leaveAfterMs`, they are also left beside it, and that set is replaced
        whenever they change. */
    bool writeWhenSettled (const Entries& held, juce::uint32 nowMs);

    /** The entries a write would put in the file, given the file's current entries. */
    Entries merged (const Entries& held, const std::optional<Entries>& inFile) const;

    static constexpr juce::uint32 longestWaitMs = 10000;
    /** After a failed write the timer tries again only this much later. */
    static constexpr juce::uint32 retryAfterFailureMs = 30000;
    /** Changes the timer could not write for this long are left beside the file. */
    static constexpr juce::uint32 leaveAfterMs = 5000;
    /** A plain file that is no whole file of this kind is read this many times in all, this far
        apart, before it counts as what it is. Process-wide: the fuzzers, which write every file
        whole themselves and read thousands, read each once. */
    static std::atomic<int> readsOfAnIncompleteFile;
    static constexpr int msBetweenReads = 50;

    const SharedFile& file() const { return shared; }
    const PendingChanges& pending() const { return waitingBeside; }

private:
    struct Settled
    {
        SharedFile::Snapshot snapshot;
        bool changing = false;   // it is no whole file and changed while it was read again
    };

    /** `finishBy`: no reading again past it. */
    Settled readSettled (std::optional<double> finishBy) const;
    Outcome attempt (const Entries& held, Write when, double giveUpAtMs, std::optional<double> finishBy);
    Outcome writeHoldingTheLock (const Entries& held, Write when, std::optional<double> finishBy);
    /** Replaces the file (read as `before`) with `bytes`, which hold the `claimed` sets, and
        retires those sets; false (the sets released) when it could not. */
    bool commit (juce::uint64 before, const juce::MemoryBlock& bytes, const std::vector<PendingChanges::Found>& claimed,
                 const std::vector<juce::String>& stillHeld, std::optional<double> finishBy);
    bool isOwnIndex (size_t index) const;
    void removeLeftovers() const;
    PendingChanges::Changes ownChanges (const Entries& held) const;
    void written (const Entries& held, const Entries& result);
    /** The sets beside the file but those it holds already (`heldByFile`), each unreadable where
        a value does not fit the file. */
    std::vector<PendingChanges::Found> findFitting (const std::vector<juce::String>& heldByFile) const;
    bool fits (const PendingChanges::Changes& changes) const;
    /** This instance's own changes left beside the file (replacing its older set); false when
        they could not be. */
    bool leaveOwnChanges (const Entries& held);
    void keptFromTheFile (const Entries& held, juce::uint32 nowMs);

    SharedFile shared;
    Format format;
    PendingChanges waitingBeside;
    MergedSets mergedSets;
    /** What open() found waiting beside the file without putting it into the file. */
    std::vector<PendingChanges::Found> waitingAtOpen;

    /** What this instance held when it last read or wrote the file. */
    Entries baseline;
    /** The file's entries then; empty when the file was missing or unusable. */
    Entries synced;
    /** Per synced entry: this instance's value stood for the file's value then. */
    std::vector<bool> heldStandsForFile;

    Entries lastSeen;
    std::optional<juce::uint32> waitingSince;
    std::optional<juce::uint32> noRetryBefore;
    /** A save the user asked for found the lock held elsewhere. */
    bool saveWanted = false;
    /** Since when the timer's writes have not reached the file. */
    std::optional<juce::uint32> keptSince;
    /** This instance's newest set beside the file, and what it held when it left it. */
    juce::File ownSet;
    Entries heldInOwnSet;
    /** The entries in that set: once it may have reached the file, they count as this
        instance's changes until it writes. */
    std::vector<size_t> ownSetIndices;
};
