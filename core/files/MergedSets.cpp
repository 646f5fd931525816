#include "MergedSets.h"

#include "SafeFileWriter.h"

namespace
{
const char* const recordTag = "Quorix merged 1";
// A record names no more sets than a folder may hold waiting; anything larger is no record.
constexpr size_t recordLimit = 1 << 20;
}

MergedSets::MergedSets (juce::File placeOfFile)
    : record (placeOfFile.getSiblingFile (placeOfFile.getFileName() + ".merged"))
{
}

juce::uint64 MergedSets::fingerprintOf (const juce::MemoryBlock& bytes)
{
    // FNV-1a: any change of the file's bytes changes it, as far as a record needs to know.
    juce::uint64 hash = 14695981039346656037ull;

    for (size_t i = 0; i < bytes.getSize(); ++i)
        hash = (hash ^ (juce::uint8) bytes[i]) * 1099511628211ull;

    return hash != 0 ? hash : 1;
}

juce::uint64 MergedSets::fingerprintOf (const SharedFile::Snapshot& file)
{
    return file.plain && file.whole && ! file.unreadable ? fingerprintOf (file.bytes) : 0;
}

std::optional<MergedSets::Lists> MergedSets::read() const
{
    const auto snapshot = SharedFile (record, recordLimit).read();

    if (snapshot.unreadable)
        return std::nullopt;

    Lists lists;

    // A record that is no whole record (none at all among them) speaks of no set.
    if (! snapshot.plain || ! snapshot.whole)
        return lists;

    juce::StringArray lines;
    lines.addLines (snapshot.bytes.toString());
    int next = 0;

    const auto readList = [&lines, &next] (juce::uint64& fingerprint, std::vector<juce::String>& names)
    {
        if (next + 2 > lines.size())
            return false;

        fingerprint = (juce::uint64) lines[next++].getHexValue64();
        const int count = lines[next++].getIntValue();

        if (count < 0 || next + count > lines.size())
            return false;

        for (int k = 0; k < count; ++k)
            names.push_back (lines[next++]);

        return true;
    };

    if (lines[next++] != recordTag || ! readList (lists.after, lists.heldAfter) || ! readList (lists.before, lists.heldBefore))
        return Lists();

    return lists;
}

bool MergedSets::write (const Lists& lists) const
{
    juce::String text;
    text << recordTag << "\n";

    for (const auto& [fingerprint, names] : { std::make_pair (lists.after, &lists.heldAfter),
                                              std::make_pair (lists.before, &lists.heldBefore) })
    {
        text << juce::String::toHexString ((juce::int64) fingerprint).paddedLeft ('0', 16) << "\n"
             << (int) names->size() << "\n";

        for (const auto& name : *names)
            text << name << "\n";
    }

    const auto utf8 = text.toStdString();
    return SafeFileWriter::replaceContents (record, utf8.data(), utf8.size());
}

std::optional<std::vector<juce::String>> MergedSets::heldBy (const SharedFile::Snapshot& file) const
{
    const auto lists = read();

    if (! lists.has_value())
        return std::nullopt;

    // A file that cannot be read may be either: every set either may hold counts.
    if (file.unreadable)
        return lists->heldAfter;

    const auto fingerprint = fingerprintOf (file);

    if (fingerprint == lists->after)
        return lists->heldAfter;

    // The old file (the write never came), or one another program put there since: what the
    // old file held was in the file it was made from.
    return lists->heldBefore;
}

std::optional<std::vector<juce::String>> MergedSets::heldByBoth() const
{
    const auto lists = read();

    if (! lists.has_value())
        return std::nullopt;

    return lists->heldBefore;
}

bool MergedSets::aboutToWrite (juce::uint64 before, const juce::MemoryBlock& bytes,
                               const std::vector<juce::String>& heldBefore, const std::vector<juce::String>& heldAfter) const
{
    if (heldBefore.empty() && heldAfter.empty())
        return true;

    return write ({ fingerprintOf (bytes), before, heldAfter, heldBefore });
}

void MergedSets::settle (const juce::MemoryBlock& bytes, const std::vector<juce::String>& left) const
{
    if (left.empty())
    {
        // One that cannot be removed names sets that are gone: it speaks of nothing there.
        if (SharedFile::isPresent (record))
            SafeFileWriter::remove (record);

        return;
    }

    const auto fingerprint = fingerprintOf (bytes);
    write ({ fingerprint, fingerprint, left, left });
}
