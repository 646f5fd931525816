/*
 * Merges one instance's entries into a file that others write too. After track, baseline shows
 * what changed here, while synced and heldStandsForFile show whether the file moved on and whose
 * value stands. write reads, merges and replaces under one lock, and written renews that state
 * only once the replace succeeded. writeWhenSettled decides when a timer's call gets that far.
 */
#include "EntryFileStore.h"

#include "FileStoreLock.h"

EntryFileStore::EntryFileStore (juce::File place, size_t readLimit, Format fileFormat)
    : shared (std::move (place), readLimit), format (fileFormat)
{
}

SharedFile::Snapshot EntryFileStore::read() const
{
    const FileStoreLock lock (shared.place().getParentDirectory());
    return shared.read();
}

std::optional<EntryFileStore::Entries> EntryFileStore::decode (const SharedFile::Snapshot& snapshot) const
{
    Entries entries;

    if (snapshot.whole && format.decode (snapshot.bytes, entries))
        return entries;

    return std::nullopt;
}

void EntryFileStore::track (const std::optional<Entries>& fromFile, const Entries& held)
{
    baseline = held;
    // An unusable file leaves synced empty, which merged takes as having no earlier state to
    // compare with.
    synced = fromFile.value_or (Entries());
    heldStandsForFile.assign (synced.size(), true);
    lastSeen.clear();
    waitingSince.reset();
    noRetryBefore.reset();
}

void EntryFileStore::rebase (const Entries& held)
{
    // synced and its flags stay as they were, so a later write can still put the tidied-up values
    // in the file.
    baseline = held;
}

bool EntryFileStore::hasChanges (const Entries& held) const
{
    return held != baseline;
}

EntryFileStore::Entries EntryFileStore::merged (const Entries& held, const std::optional<Entries>& inFile) const
{
    if (! inFile.has_value())
        return held;

    const auto& current = *inFile;

    // Another instance's write is a whole, tidied-up state of its own: where this instance
    // changed nothing, that state wins, even an entry it set back to an older value.
    const bool nobodyWroteSince = ! synced.empty() && current == synced;
    Entries result;
    result.reserve (held.size());

    for (size_t i = 0; i < held.size(); ++i)
    {
        const bool changedHere = i >= baseline.size() || held[i] != baseline[i];
        const bool fileHasIt = i < current.size();
        const bool heldStandsForIt = nobodyWroteSince && fileHasIt && heldStandsForFile[i];

        // With baseline and synced {a, b}, held {x, b} and a file now {a, c}, the result is {x,
        // c}.
        result.push_back (changedHere || ! fileHasIt || heldStandsForIt ? held[i] : current[i]);
    }

    return result;
}

bool EntryFileStore::write (const Entries& held, Write when)
{
    const bool changed = hasChanges (held);

    // Decided before the lock, so a call with nothing to write never touches the file.
    if (! changed && when == Write::changes)
        return true;

    const FileStoreLock lock (shared.place().getParentDirectory());
    const auto snapshot = shared.read();

    // Whether the file is missing is known only from the snapshot, hence this second early return.
    if (! changed && when == Write::changesOrCreate && snapshot.present)
        return true;

    const auto inFile = decode (snapshot);

    // What could not be read as ours is kept, under another name, before anything replaces it.
    if (snapshot.present && ! inFile.has_value() && shared.moveAside() == juce::File())
        return false;

    const auto result = merged (held, inFile);
    const auto bytes = format.encode (result);

    if (! shared.replace (bytes.getData(), bytes.getSize()))
        return false;

    written (held, result);
    return true;
}

void EntryFileStore::written (const Entries& held, const Entries& result)
{
    // Takes held, not result: an entry that came from the file must not look like a change made
    // here next time.
    baseline = held;
    synced = result;
    heldStandsForFile.resize (result.size());

    // Where the file's c won over a held b the flag is false, so the next write keeps c.
    for (size_t i = 0; i < result.size(); ++i)
        heldStandsForFile[i] = i < held.size() && held[i] == result[i];
}

bool EntryFileStore::writeWhenSettled (const Entries& held, juce::uint32 nowMs)
{
    if (! hasChanges (held))
    {
        lastSeen.clear();
        waitingSince.reset();
        return false;
    }

    // The signed difference survives the counter's wrap: now 0xFFFFFFF0 against a retry time of
    // 0x10 gives -32, still too early.
    if (noRetryBefore.has_value() && (juce::int32) (nowMs - *noRetryBefore) < 0)
        return false;

    if (! waitingSince.has_value())
        waitingSince = nowMs;

    // lastSeen is what the previous call held, so a new change is normally written at the second
    // call.
    const bool settled = held == lastSeen;
    lastSeen = held;

    if (! settled && nowMs - *waitingSince < longestWaitMs)
        return false;

    waitingSince.reset();

    if (write (held, Write::changes))
    {
        noRetryBefore.reset();
        return true;
    }

    noRetryBefore = nowMs + retryAfterFailureMs;
    return false;
}
