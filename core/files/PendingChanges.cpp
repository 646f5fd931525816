#include "PendingChanges.h"

#include "SafeFileWriter.h"
#include "SharedFile.h"

namespace
{
const char* const setTag = "Quorix pending 1";
constexpr size_t setTagSize = 16;
const char* const setExtension = ".pending";
// Two sets of one instance never share a name; a taken one is skipped, but not without end.
constexpr int mostNameAttempts = 16;

bool isDigits (const juce::String& text, int start, int count)
{
    for (int i = start; i < start + count; ++i)
        if (! juce::CharacterFunctions::isDigit (text[i]))
            return false;

    return true;
}
}

PendingChanges::PendingChanges (juce::File placeOfFile, size_t readLimit)
    : place (std::move (placeOfFile)), limit (readLimit)
{
}

juce::File PendingChanges::setFileFor (juce::Time when, juce::uint64 number) const
{
    const auto stamp = when.formatted ("%Y%m%d-%H%M%S") + "-" + juce::String (when.getMilliseconds()).paddedLeft ('0', 3);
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

    return middle.length() == 36 && isDigits (middle, 0, 8) && middle[8] == '-' && isDigits (middle, 9, 6)
           && middle[15] == '-' && isDigits (middle, 16, 3) && middle[19] == '-'
           && middle.substring (20).containsOnly ("0123456789abcdef");
}

bool PendingChanges::leave (const Changes& changes) const
{
    const auto bytes = encode (changes);
    juce::Random random;

    for (int attempt = 0; attempt < mostNameAttempts; ++attempt)
    {
        const auto file = setFileFor (juce::Time::getCurrentTime(), (juce::uint64) random.nextInt64());

        if (! SharedFile::isPresent (file))
            return SafeFileWriter::replaceContents (file, bytes.getData(), bytes.getSize());
    }

    return false;
}

std::vector<PendingChanges::Found> PendingChanges::find() const
{
    // The names begin with the time they were made: in name order, the oldest come first.
    auto files = place.getParentDirectory().findChildFiles (juce::File::findFiles, false,
                                                            place.getFileName() + ".*" + setExtension);
    files.sort();
    std::vector<Found> found;

    for (const auto& file : files)
    {
        if (! isSetName (file.getFileName()))
            continue;

        const auto snapshot = SharedFile (file, limit).read();
        found.push_back ({ file, snapshot.whole ? decode (snapshot.bytes) : std::nullopt });
    }

    return found;
}

void PendingChanges::apply (const std::vector<Found>& found, Entries& entries)
{
    for (const auto& set : found)
        if (set.changes.has_value())
            for (const auto& [index, value] : *set.changes)
                if (index < entries.size())
                    entries[index] = value;
}

void PendingChanges::retire (const std::vector<Found>& found) const
{
    for (const auto& set : found)
    {
        if (set.changes.has_value())
            set.file.deleteFile();
        else
            SharedFile (set.file, limit).moveAside();
    }
}

int PendingChanges::removeLeftovers() const
{
    const auto before = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (leftoverAgeMinutes);
    return SafeFileWriter::removeLeftovers (place.getParentDirectory(),
                                            [this] (const juce::String& name) { return isSetName (name); }, before);
}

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

    const auto count = (juce::uint32) in.readInt();
    Changes changes;

    for (juce::uint32 k = 0; k < count; ++k)
    {
        if (in.getNumBytesRemaining() < 8)
            return std::nullopt;

        const auto index = (juce::uint32) in.readInt();
        const auto length = (juce::uint32) in.readInt();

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
