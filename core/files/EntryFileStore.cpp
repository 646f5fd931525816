#include "EntryFileStore.h"

#include "FileStoreLock.h"
#include "SafeFileWriter.h"

#include <algorithm>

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
    : shared (place, readLimit), format (fileFormat), waitingBeside (place, setLimitFor (readLimit)), mergedSets (place)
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

EntryFileStore::Settled EntryFileStore::readSettled (std::optional<double> finishBy) const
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

    // A close reads again only while its deadline allows.
    const auto mayWait = [&finishBy]
    {
        return ! finishBy.has_value() || juce::Time::getMillisecondCounterHiRes() + msBetweenReads <= *finishBy;
    };

    for (int reads = 1; reads < readsOfAnIncompleteFile.load() && incomplete (settled.snapshot) && mayWait(); ++reads)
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

    auto snapshot = readSettled ({}).snapshot;
    const auto heldByFile = mergedSets.heldBy (snapshot);
    waitingAtOpen = findFitting (heldByFile.value_or (std::vector<juce::String>()));

    // Without the lock, or without knowing which sets the file holds, the file stays as it is.
    if (! lock.isHeld() || ! heldByFile.has_value())
        return snapshot;

    const auto stillHeld = waitingBeside.retireMerged (*heldByFile);

    // Changes that instances left waiting as they closed go into the file now, while the lock is
    // held; into a file that is no whole file of this kind they go with the first write.
    auto entries = decode (snapshot);

    if (! entries.has_value() || waitingAtOpen.empty())
    {
        if (stillHeld.empty())
            mergedSets.settle ({}, {});

        return snapshot;
    }

    // Sets that do not fit are set aside by the claim; without any others the file stays as it is.
    const auto claimed = waitingBeside.claim (waitingAtOpen);

    if (claimed.empty())
    {
        waitingAtOpen = findFitting (stillHeld);
        return snapshot;
    }

    PendingChanges::apply (claimed, *entries);
    const auto bytes = format.encode (*entries);

    if (! commit (MergedSets::fingerprintOf (snapshot), bytes, claimed, stillHeld, {}))
        return snapshot;

    auto now = shared.read();
    waitingAtOpen = findFitting (mergedSets.heldBy (now).value_or (std::vector<juce::String>()));
    return now;
}

bool EntryFileStore::commit (juce::uint64 before, const juce::MemoryBlock& bytes, const std::vector<PendingChanges::Found>& claimed,
                             const std::vector<juce::String>& stillHeld, std::optional<double> finishBy)
{
    // The record goes first: whichever file a kill leaves, it tells which sets that file holds.
    auto heldAfter = stillHeld;

    for (const auto& set : claimed)
        heldAfter.push_back (PendingChanges::setNameOf (set.file));

    if (! mergedSets.aboutToWrite (before, bytes, stillHeld, heldAfter)
        || ! shared.replace (bytes.getData(), bytes.getSize(), finishBy))
    {
        waitingBeside.release (claimed);
        return false;
    }

    mergedSets.settle (bytes, waitingBeside.retireMerged (heldAfter));
    return true;
}

std::vector<PendingChanges::Found> EntryFileStore::findFitting (const std::vector<juce::String>& heldByFile) const
{
    std::vector<PendingChanges::Found> found;

    for (auto& set : waitingBeside.find())
    {
        const auto name = PendingChanges::setNameOf (set.file);

        if (std::find (heldByFile.begin(), heldByFile.end(), name) != heldByFile.end())
            continue;

        if (set.changes.has_value() && ! fits (*set.changes))
            set.changes.reset();

        found.push_back (std::move (set));
    }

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
    heldStandsForFile.assign (synced.size(), false);

    // What this instance never took from the file (entries it does not load) stands for nothing.
    for (size_t i = 0; i < synced.size() && i < held.size(); ++i)
        heldStandsForFile[i] = true;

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
        const bool changedHere = i >= baseline.size() || held[i] != baseline[i] || isOwnIndex (i);
        const bool fileHasIt = i < current.size();
        const bool heldStandsForIt = nobodyWroteSince && fileHasIt && i < heldStandsForFile.size() && heldStandsForFile[i];

        result.push_back (changedHere || ! fileHasIt || heldStandsForIt ? held[i] : current[i]);
    }

    // Entries beyond this instance's (a later version's) stay as the file has them.
    for (size_t i = held.size(); i < current.size(); ++i)
        result.push_back (current[i]);

    return result;
}

bool EntryFileStore::isOwnIndex (size_t index) const
{
    return ownSet != juce::File() && std::find (ownSetIndices.begin(), ownSetIndices.end(), index) != ownSetIndices.end();
}

bool EntryFileStore::write (const Entries& held, Write when)
{
    return writeBefore (held, when, briefly()) == Outcome::done;
}

EntryFileStore::Outcome EntryFileStore::writeBefore (const Entries& held, Write when, double giveUpAtMs)
{
    return attempt (held, when, giveUpAtMs, {});
}

EntryFileStore::Outcome EntryFileStore::attempt (const Entries& held, Write when, double giveUpAtMs, std::optional<double> finishBy)
{
    if (saveWanted)
        when = Write::always;

    // A set this instance left beside the file while it was kept from it is retired by a write.
    if (when == Write::changes && ! hasChanges (held) && ownSet == juce::File())
        return Outcome::done;

    const FileStoreLock lock (shared.place().getParentDirectory(), giveUpAtMs);
    auto outcome = Outcome::waiting;

    if (lock.state() == FileStoreLock::State::held)
        outcome = writeHoldingTheLock (held, when, finishBy);
    else if (lock.state() == FileStoreLock::State::unavailable)
        outcome = Outcome::failed;

    saveWanted = outcome == Outcome::waiting && when == Write::always;
    return outcome;
}

EntryFileStore::Outcome EntryFileStore::writeHoldingTheLock (const Entries& held, Write when, std::optional<double> finishBy)
{
    waitingBeside.restoreClaimed();
    removeLeftovers();

    // Sets that every file the record speaks of holds are no work; a record that cannot be read
    // now tells nothing, so nothing is merged or written until it can be.
    const auto heldByBoth = mergedSets.heldByBoth();

    if (! heldByBoth.has_value())
        return Outcome::waiting;

    if (! hasChanges (held) && ownSet == juce::File() && findFitting (*heldByBoth).empty() && when != Write::always
        && (when == Write::changes || SharedFile::isPresent (shared.place())))
        return Outcome::done;

    const auto settled = readSettled (finishBy);

    // Held by another program, or not to be read now: nothing is known about it, so nothing may
    // replace it. Or another program is writing it: what it writes is merged once it is whole.
    if (settled.snapshot.unreadable || settled.changing)
        return Outcome::waiting;

    const auto heldByFile = mergedSets.heldBy (settled.snapshot);

    if (! heldByFile.has_value())
        return Outcome::waiting;

    const auto stillHeld = waitingBeside.retireMerged (*heldByFile);
    const auto waiting = findFitting (*heldByFile);
    auto current = decode (settled.snapshot);
    auto before = MergedSets::fingerprintOf (settled.snapshot);
    juce::File setAside;

    if (settled.snapshot.present && ! current.has_value())
    {
        // What could not be read as ours is kept, under another name, before anything replaces it.
        setAside = shared.moveAside();

        if (setAside == juce::File())
            return Outcome::failed;

        before = 0;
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

    if (! commit (before, bytes, claimed, stillHeld, finishBy))
    {
        if (setAside != juce::File())
            shared.putBack (setAside);

        return Outcome::failed;
    }

    ownSet = juce::File();
    ownSetIndices.clear();
    written (held, result);
    return Outcome::done;
}

bool EntryFileStore::writeAtClose (const Entries& held, Write when, double giveUpAtMs)
{
    // Every wait of a close (the lock, a busy rename, reading the file again) ends at its deadline.
    const auto outcome = attempt (held, when, giveUpAtMs, giveUpAtMs);

    if (outcome == Outcome::done)
        return true;

    // Another process still holds the folder, another program still writes or holds the file, or
    // the write failed: the changes wait beside it for whoever holds the lock next.
    const bool left = leaveOwnChanges (held);
    return outcome == Outcome::waiting && left;
}

bool EntryFileStore::leaveOwnChanges (const Entries& held)
{
    auto changes = ownChanges (held);

    // Set back before any holder took the set: withdrawn, nothing of it reaches the file.
    if (changes.empty() && (ownSet == juce::File() || SafeFileWriter::removeIfThere (ownSet)))
    {
        ownSet = juce::File();
        ownSetIndices.clear();
        heldInOwnSet.clear();
        return true;
    }

    // The older set may be in a holder's hands, on its way into the file: the newer one holds
    // its entries too, as they are now, and comes after it.
    for (const auto index : ownSetIndices)
        if (index < held.size() && (index >= baseline.size() || held[index] == baseline[index]))
            changes.emplace_back (index, held[index]);

    if (changes.empty())
        return true;

    std::sort (changes.begin(), changes.end());
    const auto left = waitingBeside.replace (changes, ownSet);

    if (left == juce::File())
        return false;

    ownSet = left;
    heldInOwnSet = held;
    ownSetIndices.clear();

    for (const auto& change : changes)
        ownSetIndices.push_back (change.first);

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
    const auto record = mergedSets.file().getFileName();
    SafeFileWriter::removeLeftovers (target.getParentDirectory(),
                                     [&name, &record] (const juce::String& meant) { return meant == name || meant == record; });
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
        if (ownSet != juce::File() && held != heldInOwnSet)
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
