/*
 * Keeps changes to a shared file's entries as sets, small files beside it, until they can be
 * merged. replace() encodes a set and writes it under a name that carries its time; find() reads
 * the sets back, oldest first. A merge renames them with claim(), and apply() puts their values
 * into the entries in memory; afterwards discard() removes the claimed files or release() gives
 * them their old names back. The state of a set lies in its file name, so other processes see it
 * too. Nothing here takes a lock.
 */
#include "PendingChanges.h"

#include "FileFaults.h"
#include "SafeFileWriter.h"
#include "SharedFile.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace
{
const char* const setTag = "Quorix pending 1";
// The length of the tag without its terminating zero, which is not written.
constexpr size_t setTagSize = 16;
const char* const setExtension = ".pending";
const char* const claimedExtension = ".merging";
// Two sets of one instance never share a name; a taken one is skipped, but not without end.
constexpr int mostNameAttempts = 16;

// The range must lie within the text; isSetName() makes sure of that by testing the length first.
bool isDigits (const juce::String& text, int start, int count)
{
    for (int i = start; i < start + count; ++i)
        if (! juce::CharacterFunctions::isDigit (text[i]))
            return false;

    return true;
}

juce::String twoDigits (juce::int64 value)
{
    return juce::String (value).paddedLeft ('0', 2);
}

/** "yyyymmdd-hhmmss-mmm" in UTC, whatever the local time zone and its summer time. */
juce::String utcStamp (juce::int64 msSince1970)
{
    // The remainder is brought into 0 to 999 for times before 1970 too, and the seconds and days
    // below follow suit. For -1 ms this gives ms 999, second -1, second of the day 86399 and day
    // -1, which is 23:59:59.999 on 31 December 1969.
    const auto ms = ((msSince1970 % 1000) + 1000) % 1000;
    const auto seconds = (msSince1970 - ms) / 1000;
    const auto secondOfDay = ((seconds % 86400) + 86400) % 86400;
    auto days = (seconds - secondOfDay) / 86400;

    // Days since 1970 to a civil date, in eras of 400 years (proleptic Gregorian calendar).
    days += 719468;
    // Division rounds towards zero, so a negative day count is first lowered by 146096 to land in
    // the era before. Day 0, shifted to 719468, gives era 4 and day 135080 of it.
    const auto era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = days - era * 146097;
    const auto yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const auto dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Years are counted from March here, which puts the leap day at the very end and lets one
    // formula serve all months. Day 306 of such a year gives (1530 + 2) / 153 = 10, which is
    // January, and the day 306 - 306 + 1 = 1.
    const auto shiftedMonth = (5 * dayOfYear + 2) / 153;
    const auto day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const auto month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    // January and February close the shifted year, so they belong to the next civil one: 369 +
    // 1600 + 1 = 1970.
    const auto year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    return juce::String (year).paddedLeft ('0', 4) + twoDigits (month) + twoDigits (day) + "-"
           + twoDigits (secondOfDay / 3600) + twoDigits (secondOfDay / 60 % 60) + twoDigits (secondOfDay % 60)
           + "-" + juce::String (ms).paddedLeft ('0', 3);
}

/** Days since 1970 of a civil date (proleptic Gregorian calendar); months count from 1. */
juce::int64 daysFromCivil (juce::int64 year, juce::int64 month, juce::int64 day)
{
    // The reverse of the calculation in utcStamp(). 1 January 1970 becomes year 1969, era 4, year
    // 369 and day 306, so day 135080 of the era; 584388 + 135080 - 719468 = 0.
    year -= month <= 2 ? 1 : 0;
    const auto era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = year - era * 400;
    const auto dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const auto dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// A set's file changes when it is written, a moment after it is named.
constexpr juce::int64 nearMs = 10 * 60 * 1000;
// This version counts a process's sets in the first 8 hex digits; earlier versions drew all 16
// at random, which seldom begin with this many zeros.
constexpr juce::uint32 countsBelow = 1u << 24;
}

PendingChanges::PendingChanges (juce::File placeOfFile, size_t readLimit)
    : place (std::move (placeOfFile)), limit (readLimit)
{
}

juce::File PendingChanges::setFileFor (juce::Time when, juce::uint64 number) const
{
    const auto stamp = utcStamp (when.toMilliseconds());
    const auto hex = juce::String::toHexString ((juce::int64) number).paddedLeft ('0', 16);
    return place.getSiblingFile (place.getFileName() + "." + stamp + "-" + hex + setExtension);
}

bool PendingChanges::isSetName (const juce::String& name) const
{
    // "<file name>." then yyyymmdd-hhmmss-mmm-<16 hex digits>.pending
    const auto prefix = place.getFileName() + ".";

    if (! name.startsWith (prefix) || ! name.endsWith (setExtension))
        return false;

    const auto middle = name.substring (prefix.length(), name.length() - (int) strlen (setExtension));

    // 8 + 1 + 6 + 1 + 3 + 1 + 16 = 36 characters. The length is tested first because the positions
    // after it rely on it. Only lower-case hex digits pass, as setFileFor() writes them.
    return middle.length() == 36 && isDigits (middle, 0, 8) && middle[8] == '-' && isDigits (middle, 9, 6)
           && middle[15] == '-' && isDigits (middle, 16, 3) && middle[19] == '-'
           && middle.substring (20).containsOnly ("0123456789abcdef");
}

// Gives a claimed set the name it had before, so that it is recognised, sorted and looked up the
// same in both states.
juce::String PendingChanges::setNameOf (const juce::File& set)
{
    const auto name = set.getFileName();
    return name.endsWith (claimedExtension) ? name.dropLastCharacters ((int) strlen (claimedExtension)) : name;
}

// The time in a name may be UTC or local, so both readings are worked out. Two hours ahead of UTC,
// a name saying 12:00 means 12:00 or 10:00 UTC; a file changed at 10:01 UTC settles it as local.
// Gives nothing for a name that is no set's.
std::optional<juce::int64> PendingChanges::madeAt (const juce::String& name, std::optional<juce::int64> changedMs) const
{
    if (! isSetName (name))
        return std::nullopt;

    const auto middle = name.substring (place.getFileName().length() + 1);
    const auto number = [&middle] (int start, int count) { return (juce::int64) middle.substring (start, start + count).getLargeIntValue(); };
    const auto year = number (0, 4), month = number (4, 2), day = number (6, 2);
    const auto hour = number (9, 2), minute = number (11, 2), second = number (13, 2), ms = number (16, 3);

    const auto utc = ((daysFromCivil (year, month, day) * 24 + hour) * 60 + minute) * 60000 + second * 1000 + ms;
    // juce::Time counts months from 0, the name from 1.
    const auto local = juce::Time ((int) year, (int) month - 1, (int) day, (int) hour, (int) minute, (int) second,
                                   (int) ms, true).toMilliseconds();
    // True when the 16 digits begin with two zeros, the first 8 then being below 01000000.
    const bool countedHere = (juce::uint32) middle.substring (20, 28).getHexValue64() < countsBelow;

    if (changedMs.has_value() && utc != local)
    {
        const bool nearUtc = std::abs (*changedMs - utc) <= nearMs;
        const bool nearLocal = std::abs (*changedMs - local) <= nearMs;

        // With both readings near, or neither, the file's time decides nothing and the count in
        // the name has to.
        if (nearUtc != nearLocal)
            return nearUtc ? utc : local;
    }

    return countedHere ? utc : local;
}

// Gives each set of this process a later time than the one before, even within one millisecond or
// after the clock was set back: two calls at 1000 get 1000 and 1001. When another thread gets in
// between, the exchange fails, loads its value into `previous`, and the loop tries again.
juce::int64 PendingChanges::stampFor (juce::int64 nowMs)
{
    static std::atomic<juce::int64> last { 0 };
    auto previous = last.load();

    for (;;)
    {
        const auto stamp = juce::jmax (nowMs, previous + 1);

        if (last.compare_exchange_weak (previous, stamp))
            return stamp;
    }
}

juce::File PendingChanges::claimedFileOf (const juce::File& set)
{
    return set.getSiblingFile (set.getFileName() + claimedExtension);
}

bool PendingChanges::leave (const Changes& changes) const
{
    return replace (changes, {}) != juce::File();
}

juce::File PendingChanges::replace (const Changes& changes, const juce::File& previous) const
{
    static std::atomic<juce::uint32> count { 0 };
    const auto bytes = encode (changes);
    juce::Random random;

    for (int attempt = 0; attempt < mostNameAttempts; ++attempt)
    {
        const auto when = juce::Time (stampFor (juce::Time::currentTimeMillis()));
        // The count fills the upper 8 hex digits, where madeAt() looks for it, so the first set of
        // a process begins with 00000001. The random lower half keeps processes with equal counts
        // apart.
        const auto number = ((juce::uint64) ++count << 32) | (juce::uint32) random.nextInt();
        const auto file = setFileFor (when, number);

        if (SharedFile::isPresent (file))
            continue;

        // Only a taken name leads to another attempt; a failed write ends it at once, with
        // `previous` still in place.
        if (! SafeFileWriter::replaceContents (file, bytes.getData(), bytes.getSize()))
            return {};

        // The newer set holds everything the older one did: until it is written, the older stays.
        if (previous != juce::File())
            SafeFileWriter::remove (previous);

        return file;
    }

    return {};
}

std::vector<PendingChanges::Found> PendingChanges::find() const
{
    // Oldest first, by when each was made (names of both forms); a set being merged counts as
    // the set it was.
    auto files = place.getParentDirectory().findChildFiles (juce::File::findFiles, false,
                                                            place.getFileName() + ".*" + setExtension + "*");
    struct Named
    {
        juce::int64 made;
        juce::String name;
        juce::File file;
    };

    std::vector<Named> named;

    for (const auto& file : files)
    {
        const auto name = setNameOf (file);
        // A time of 0 counts as unknown, and madeAt() then goes by the count alone.
        const auto changed = file.getLastModificationTime().toMilliseconds();

        if (const auto made = madeAt (name, changed != 0 ? std::optional<juce::int64> (changed) : std::nullopt))
            named.push_back ({ *made, name, file });
    }

    std::sort (named.begin(), named.end(), [] (const auto& a, const auto& b)
    {
        // Sets of equal time go by name, so the order does not depend on how the folder lists
        // them.
        return a.made != b.made ? a.made < b.made : a.name < b.name;
    });

    std::vector<Found> found;

    for (const auto& set : named)
    {
        const auto snapshot = SharedFile (set.file, limit).read();

        // Gone since it was listed: its writer replaced it with a newer one, or a holder took it.
        if (! snapshot.present)
            continue;

        // An unreadable set stays in the list without changes, so that claim() can stop at it.
        Found one { set.file, std::nullopt, snapshot.unreadable };

        if (! one.unreadable && snapshot.whole)
            one.changes = decode (snapshot.bytes);

        found.push_back (std::move (one));
    }

    return found;
}

// Later sets overwrite earlier ones, so `found` must be in the order find() gives: "a" and then
// "b" for entry 2 leave "b". An index beyond the entries is passed over.
void PendingChanges::apply (const std::vector<Found>& found, Entries& entries)
{
    for (const auto& set : found)
        if (set.changes.has_value())
            for (const auto& [index, value] : *set.changes)
                if (index < entries.size())
                    entries[index] = value;
}

bool PendingChanges::renameSet (const juce::File& from, const juce::File& to)
{
    return FileFaults::check (FileFaults::Call::rename, from) == FileFaults::Fault::none && from.moveFileTo (to);
}

bool PendingChanges::setAside (const juce::File& set) const
{
    return SharedFile (set, limit).moveAside() != juce::File();
}

std::vector<PendingChanges::Found> PendingChanges::claim (const std::vector<Found>& found) const
{
    std::vector<Found> claimed;

    for (const auto& set : found)
    {
        // Applied out of order, an older change would overwrite a newer one.
        if (set.unreadable)
            break;

        // A set that could be read but not decoded goes aside and does not hold up the ones after
        // it.
        if (! set.changes.has_value())
            setAside (set.file);
        else if (const auto name = claimedFileOf (set.file); renameSet (set.file, name))
            claimed.push_back ({ name, set.changes });
    }

    return claimed;
}

void PendingChanges::release (const std::vector<Found>& claimed) const
{
    // Only the last extension is taken off, so "x.pending.merging" is "x.pending" again. This
    // expects claimed files; an unclaimed one would lose its ".pending".
    for (const auto& set : claimed)
        renameSet (set.file, set.file.withFileExtension (""));
}

void PendingChanges::discard (const std::vector<Found>& claimed) const
{
    for (const auto& set : claimed)
    {
        // Under a backup name it is never merged again, and the changes are kept all the same;
        // one that can be neither removed nor set aside is known to the file (MergedSets).
        if (! SafeFileWriter::remove (set.file))
            setAside (set.file);
    }
}

std::vector<juce::String> PendingChanges::retireMerged (const std::vector<juce::String>& merged) const
{
    if (merged.empty())
        return {};

    std::vector<juce::String> left;
    const auto files = place.getParentDirectory().findChildFiles (juce::File::findFiles, false,
                                                                  place.getFileName() + ".*" + setExtension + "*");

    for (const auto& file : files)
    {
        const auto name = setNameOf (file);

        // Being on the list is not enough: the name must also have the form of a set, or a wrong
        // entry could get some other file deleted.
        if (std::find (merged.begin(), merged.end(), name) == merged.end() || ! isSetName (name))
            continue;

        // Setting aside is tried only after removal fails; a name is returned only when both do.
        if (! SafeFileWriter::remove (file) && ! setAside (file))
            left.push_back (name);
    }

    return left;
}

void PendingChanges::restoreClaimed() const
{
    // Takes back every claimed set found, whoever claimed it, so no merge may be under way.
    for (const auto& set : find())
        if (set.file.getFileName().endsWith (claimedExtension))
            renameSet (set.file, set.file.withFileExtension (""));
}

void PendingChanges::retire (const std::vector<Found>& found) const
{
    discard (claim (found));
}

int PendingChanges::removeLeftovers() const
{
    const auto before = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (leftoverAgeMinutes);
    return SafeFileWriter::removeLeftovers (place.getParentDirectory(),
                                            [this] (const juce::String& name) { return isSetName (name); }, before);
}

// Layout: the tag, the number of changes, then for each its index, its length and its bytes, the
// numbers as 32-bit little-endian. One change of "ab" takes 16 + 4 + 4 + 4 + 2 = 30 bytes.
juce::MemoryBlock PendingChanges::encode (const Changes& changes)
{
    juce::MemoryOutputStream out;
    out.write (setTag, setTagSize);
    out.writeInt ((int) changes.size());

    for (const auto& [index, value] : changes)
    {
        out.writeInt ((int) index);
        out.writeInt ((int) value.size());
        out.write (value.data(), value.size());
    }

    return out.getMemoryBlock();
}

std::optional<PendingChanges::Changes> PendingChanges::decode (const juce::MemoryBlock& bytes)
{
    juce::MemoryInputStream in (bytes, false);
    char tag[setTagSize];

    if (in.read (tag, (int) setTagSize) != (int) setTagSize || memcmp (tag, setTag, setTagSize) != 0
        || in.getNumBytesRemaining() < 4)
        return std::nullopt;

    // No memory is reserved by this count: one that is too large simply runs into the test for 8
    // remaining bytes.
    const auto count = (juce::uint32) in.readInt();
    Changes changes;

    for (juce::uint32 k = 0; k < count; ++k)
    {
        if (in.getNumBytesRemaining() < 8)
            return std::nullopt;

        const auto index = (juce::uint32) in.readInt();
        const auto length = (juce::uint32) in.readInt();

        // Tested before the string is made, so a damaged length cannot ask for more memory than
        // the set has bytes left. Negative numbers were read as large unsigned ones and meet the
        // same tests.
        if (index >= indexLimit || (juce::int64) length > in.getNumBytesRemaining())
            return std::nullopt;

        std::string value (length, '\0');
        in.read (value.data(), (int) length);
        changes.emplace_back ((size_t) index, std::move (value));
    }

    // Nothing may follow the last change: a set is whole or no set at all.
    if (in.getNumBytesRemaining() != 0)
        return std::nullopt;

    return changes;
}
