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
    for (int reads = 1; reads < readsOfAnIncompleteFile.load() && settled.snapshot.plain
                        && ! decode (settled.snapshot).has_value(); ++reads)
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
        removeLeftovers();

        if (whenMissing != nullptr && ! SharedFile::isPresent (shared.place()))
            shared.replace (whenMissing->getData(), whenMissing->getSize());
    }

    auto snapshot = readSettled().snapshot;
    waitingAtOpen = waitingBeside.find();

    if (! lock.isHeld() || waitingAtOpen.empty())
        return snapshot;

    // Changes that instances left waiting as they closed go into the file now, while the lock is
    // held; into a file that is no whole file of this kind they go with the first write.
    auto entries = decode (snapshot);

    if (! entries.has_value())
        return snapshot;

    PendingChanges::apply (waitingAtOpen, *entries);
    const auto bytes = format.encode (*entries);

    if (! shared.replace (bytes.getData(), bytes.getSize()))
        return snapshot;

    waitingBeside.retire (waitingAtOpen);
    waitingAtOpen.clear();
    return shared.read();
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

    if (when == Write::changes && ! hasChanges (held))
        return Outcome::done;

    const FileStoreLock lock (shared.place().getParentDirectory(), giveUpAtMs);
    const auto outcome = lock.isHeld() ? writeHoldingTheLock (held, when) : Outcome::waiting;
    saveWanted = outcome == Outcome::waiting && when == Write::always;
    return outcome;
}

EntryFileStore::Outcome EntryFileStore::writeHoldingTheLock (const Entries& held, Write when)
{
    removeLeftovers();
    const auto waiting = waitingBeside.find();

    if (! hasChanges (held) && waiting.empty() && when != Write::always
        && (when == Write::changes || SharedFile::isPresent (shared.place())))
        return Outcome::done;

    const auto settled = readSettled();
    auto current = decode (settled.snapshot);

    if (settled.snapshot.present && ! current.has_value())
    {
        // Another program is writing it: what it writes is merged once it is whole.
        if (settled.changing)
            return Outcome::waiting;

        // What could not be read as ours is kept, under another name, before anything replaces it.
        if (shared.moveAside() == juce::File())
            return Outcome::failed;
    }

    // Changes other instances left waiting beside the file go in with this write; with no file
    // to go into, they go on top of what this instance holds.
    if (! waiting.empty())
    {
        if (! current.has_value())
            current = held;

        PendingChanges::apply (waiting, *current);
    }

    const auto result = merged (held, current);
    const auto bytes = format.encode (result);

    if (! shared.replace (bytes.getData(), bytes.getSize()))
        return Outcome::failed;

    waitingBeside.retire (waiting);
    written (held, result);
    return Outcome::done;
}

bool EntryFileStore::writeAtClose (const Entries& held, Write when, double giveUpAtMs)
{
    const auto outcome = writeBefore (held, when, giveUpAtMs);

    if (outcome != Outcome::waiting)
        return outcome == Outcome::done;

    // Another process still holds the folder, or another program is still writing the file: the
    // changes wait beside it for whoever holds the lock next.
    const auto changes = ownChanges (held);
    return changes.empty() || waitingBeside.leave (changes);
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
        return false;
    }

    if (noRetryBefore.has_value() && (juce::int32) (nowMs - *noRetryBefore) < 0)
        return false;

    if (! waitingSince.has_value())
        waitingSince = nowMs;

    const bool settled = held == lastSeen;
    lastSeen = held;

    if (! settled && nowMs - *waitingSince < longestWaitMs)
        return false;

    const auto outcome = writeBefore (held, Write::changes, briefly());

    // The lock is held elsewhere: the next call tries again.
    if (outcome == Outcome::waiting)
        return false;

    waitingSince.reset();

    if (outcome == Outcome::done)
    {
        noRetryBefore.reset();
        return true;
    }

    noRetryBefore = nowMs + retryAfterFailureMs;
    return false;
}
