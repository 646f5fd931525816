#include "EntryFileStore.h"

#include "FileStoreLock.h"
#include "SafeFileWriter.h"

namespace
{
// A set of waiting changes holds at most every entry once, with its index and length.
size_t setLimitFor (size_t readLimit)
{
    return 2 * readLimit + 4096;
}

double briefly()
{
    return FileStoreLock::giveUpIn (FileStoreLock::briefWaitMs);
}
}

std::atomic<int> EntryFileStore::readsOfAnIncompleteFile { 5 };

EntryFileStore::EntryFileStore (juce::File place, size_t readLimit, Format fileFormat)
    : shared (place, readLimit), format (fileFormat), waitingBeside (place, setLimitFor (readLimit))
{
}

SharedFile::Snapshot EntryFileStore::read() const
{
    return shared.read();
}

std::optional<EntryFileStore::Entries> EntryFileStore::decode (const SharedFile::Snapshot& snapshot) const
{
    Entries entries;

    if (snapshot.whole && format.decode (snapshot.bytes, entries))
        return entries;

    return std::nullopt;
}

EntryFileStore::Settled EntryFileStore::readSettled() const
{
    Settled settled { shared.read() };

    // Another program may be writing the file in place (a restore copied over it): what it
    // leaves a moment later is read again before the file counts as incomplete. A pipe, a folder
    // or a link that leads nowhere is what it is.
    // A file another program holds open may be free again a moment later.
    const auto incomplete = [this] (const SharedFile::Snapshot& snapshot)
    {
        return snapshot.unreadable || (snapshot.plain && ! decode (snapshot).has_value());
    };

    for (int reads = 1; reads < readsOfAnIncompleteFile.load() && incomplete (settled.snapshot); ++reads)
    {
        juce::Thread::sleep (msBetweenReads);
        auto again = shared.read();
        settled.changing = settled.changing || again.stamp != settled.snapshot.stamp;
        settled.snapshot = std::move (again);
    }

    settled.changing = settled.changing && ! decode (settled.snapshot).has_value();
    return settled;
}

SharedFile::Snapshot EntryFileStore::open (const juce::MemoryBlock* whenMissing)
{
    const FileStoreLock lock (shared.place().getParentDirectory(), briefly());

    if (lock.isHeld())
    {
        waitingBeside.restoreClaimed();
        removeLeftovers();

        if (whenMissing != nullptr && ! SharedFile::isPresent (shared.place()))
            shared.replace (whenMissing->getData(), whenMissing->getSize());
    }

    auto snapshot = readSettled().snapshot;
    waitingAtOpen = findFitting();

    if (! lock.isHeld() || waitingAtOpen.empty())
        return snapshot;

    // Changes that instances left waiting as they closed go into the file now, while the lock is
    // held; into a file that is no whole file of this kind they go with the first write.
    auto entries = decode (snapshot);

    if (! entries.has_value())
        return snapshot;

    // Sets that do not fit are set aside by the claim; without any others the file stays as it is.
    const auto claimed = waitingBeside.claim (waitingAtOpen);

    if (claimed.empty())
    {
        waitingAtOpen = findFitting();
        return snapshot;
    }

    PendingChanges::apply (claimed, *entries);
    const auto bytes = format.encode (*entries);

    if (! shared.replace (bytes.getData(), bytes.getSize()))
    {
        waitingBeside.release (claimed);
        return snapshot;
    }

    waitingBeside.discard (claimed);
    waitingAtOpen = findFitting();
    return shared.read();
}

std::vector<PendingChanges::Found> EntryFileStore::findFitting() const
{
    auto found = waitingBeside.find();

    for (auto& set : found)
        if (set.changes.has_value() && ! fits (*set.changes))
            set.changes.reset();

    return found;
}

bool EntryFileStore::fits (const PendingChanges::Changes& changes) const
{
    if (format.fits == nullptr)
        return true;

    for (const auto& [index, value] : changes)
        if (! format.fits (index, value))
            return false;

    return true;
}

EntryFileStore::Entries EntryFileStore::track (std::optional<Entries> fromFile, Entries held)
{
    if (fromFile.has_value())
        PendingChanges::apply (waitingAtOpen, *fromFile);

    PendingChanges::apply (waitingAtOpen, held);

    baseline = held;
    synced = fromFile.value_or (Entries());
    heldStandsForFile.assign (synced.size(), true);
    lastSeen.clear();
    waitingSince.reset();
    noRetryBefore.reset();
    return held;
}

void EntryFileStore::rebase (const Entries& held)
{
    baseline = held;
}

bool EntryFileStore::hasChanges (const Entries& held) const
{
    return held != baseline;
}

PendingChanges::Changes EntryFileStore::ownChanges (const Entries& held) const
{
    PendingChanges::Changes changes;

    for (size_t i = 0; i < held.size(); ++i)
        if (i >= baseline.size() || held[i] != baseline[i])
            changes.emplace_back (i, held[i]);

    return changes;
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

        result.push_back (changedHere || ! fileHasIt || heldStandsForIt ? held[i] : current[i]);
    }

    return result;
}

bool EntryFileStore::write (const Entries& held, Write when)
{
    return writeBefore (held, when, briefly()) == Outcome::done;
}

EntryFileStore::Outcome EntryFileStore::writeBefore (const Entries& held, Write when, double giveUpAtMs)
{
    if (saveWanted)
        when = Write::always;

    // A set this instance left beside the file while it was kept from it is retired by a write.
    if (when == Write::changes && ! hasChanges (held) && ownSet == juce::File())
        return Outcome::done;

    const FileStoreLock lock (shared.place().getParentDirectory(), giveUpAtMs);
    auto outcome = Outcome::waiting;

    if (lock.state() == FileStoreLock::State::held)
        outcome = writeHoldingTheLock (held, when);
    else if (lock.state() == FileStoreLock::State::unavailable)
        outcome = Outcome::failed;

    saveWanted = outcome == Outcome::waiting && when == Write::always;
    return outcome;
}

EntryFileStore::Outcome EntryFileStore::writeHoldingTheLock (const Entries& held, Write when)
{
    waitingBeside.restoreClaimed();
    removeLeftovers();
    const auto waiting = findFitting();

    if (! hasChanges (held) && waiting.empty() && when != Write::always
        && (when == Write::changes || SharedFile::isPresent (shared.place())))
        return Outcome::done;

    const auto settled = readSettled();
    auto current = decode (settled.snapshot);
    juce::File setAside;

    // Held by another program, or not to be read now: nothing is known about it, so nothing may
    // replace it. Or another program is writing it: what it writes is merged once it is whole.
    if (settled.snapshot.unreadable || settled.changing)
        return Outcome::waiting;

    if (settled.snapshot.present && ! current.has_value())
    {
        // What could not be read as ours is kept, under another name, before anything replaces it.
        setAside = shared.moveAside();

        if (setAside == juce::File())
            return Outcome::failed;
    }

    // Changes other instances left waiting beside the file go in with this write; with no file
    // to go into, they go on top of what this instance holds. This instance's own set is what it
    // holds now, or older.
    const auto claimed = waitingBeside.claim (waiting);
    std::vector<PendingChanges::Found> others;

    for (const auto& set : claimed)
        if (set.file != PendingChanges::claimedFileOf (ownSet))
            others.push_back (set);

    if (! others.empty())
    {
        if (! current.has_value())
            current = held;

        PendingChanges::apply (others, *current);
    }

    const auto result = merged (held, current);
    const auto bytes = format.encode (result);

    if (! shared.replace (bytes.getData(), bytes.getSize()))
    {
        waitingBeside.release (claimed);

        if (setAside != juce::File())
            shared.putBack (setAside);

        return Outcome::failed;
    }

    waitingBeside.discard (claimed);
    ownSet = juce::File();
    written (held, result);
    return Outcome::done;
}

bool EntryFileStore::writeAtClose (const Entries& held, Write when, double giveUpAtMs)
{
    const auto outcome = writeBefore (held, when, giveUpAtMs);

    if (outcome == Outcome::done)
        return true;

    // Another process still holds the folder, another program still writes or holds the file, or
    // the write failed: the changes wait beside it for whoever holds the lock next.
    const bool left = leaveOwnChanges (held);
    return outcome == Outcome::waiting && left;
}

bool EntryFileStore::leaveOwnChanges (const Entries& held)
{
    const auto changes = ownChanges (held);

    if (changes.empty())
    {
        if (ownSet != juce::File())
            ownSet.deleteFile();

        ownSet = juce::File();
        heldInOwnSet.clear();
        return true;
    }

    const auto left = waitingBeside.replace (changes, ownSet);

    if (left == juce::File())
        return false;

    ownSet = left;
    heldInOwnSet = held;
    return true;
}

void EntryFileStore::keptFromTheFile (const Entries& held, juce::uint32 nowMs)
{
    if (! keptSince.has_value())
        keptSince = nowMs;

    if (nowMs - *keptSince >= leaveAfterMs && (ownSet == juce::File() || held != heldInOwnSet))
        leaveOwnChanges (held);
}

void EntryFileStore::removeLeftovers() const
{
    // Only while the lock is held: then no write of this file can be running anywhere.
    const auto target = shared.target();
    const auto name = target.getFileName();
    SafeFileWriter::removeLeftovers (target.getParentDirectory(), [&name] (const juce::String& meant) { return meant == name; });
    waitingBeside.removeLeftovers();
}

void EntryFileStore::written (const Entries& held, const Entries& result)
{
    baseline = held;
    synced = result;
    heldStandsForFile.resize (result.size());

    for (size_t i = 0; i < result.size(); ++i)
        heldStandsForFile[i] = i < held.size() && held[i] == result[i];
}

bool EntryFileStore::writeWhenSettled (const Entries& held, juce::uint32 nowMs)
{
    if (! hasChanges (held) && ! saveWanted)
    {
        lastSeen.clear();
        waitingSince.reset();
        keptSince.reset();

        // Changes set back to where they were: the set left for them would bring them back.
        if (ownSet != juce::File())
            leaveOwnChanges (held);

        return false;
    }

    if (noRetryBefore.has_value() && (juce::int32) (nowMs - *noRetryBefore) < 0)
    {
        keptFromTheFile (held, nowMs);
        return false;
    }

    if (! waitingSince.has_value())
        waitingSince = nowMs;

    const bool settled = held == lastSeen;
    lastSeen = held;

    if (! settled && nowMs - *waitingSince < longestWaitMs)
    {
        if (keptSince.has_value())
            keptFromTheFile (held, nowMs);

        return false;
    }

    const auto outcome = writeBefore (held, Write::changes, briefly());

    // The lock is held elsewhere: the next call tries again.
    if (outcome == Outcome::waiting)
    {
        keptFromTheFile (held, nowMs);
        return false;
    }

    waitingSince.reset();

    if (outcome == Outcome::done)
    {
        noRetryBefore.reset();
        keptSince.reset();
        return true;
    }

    keptFromTheFile (held, nowMs);
    noRetryBefore = nowMs + retryAfterFailureMs;
    return false;
}
