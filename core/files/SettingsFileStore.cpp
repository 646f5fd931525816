#include "SettingsFileStore.h"

#include <string_view>

namespace
{
constexpr int shortestText = 6;

juce::String textOfBytes (const juce::MemoryBlock& bytes)
{
    // 8-bit text: every byte is one character; like any text it ends at a zero byte.
    std::vector<juce::juce_wchar> chars;
    chars.reserve (bytes.getSize() + 1);

    for (size_t i = 0; i < bytes.getSize() && bytes[i] != 0; ++i)
        chars.push_back ((juce::juce_wchar) (juce::uint8) bytes[i]);

    chars.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (chars.data()));
}
}

SettingsFileStore::SettingsFileStore (juce::File place)
    : store (std::move (place), readLimit, { &SettingsFileStore::decode, &SettingsFileStore::encode, &SettingsFileStore::fits })
{
}

juce::StringArray SettingsFileStore::defaults (const juce::String& version)
{
    juce::StringArray entries { version, "-1", "-1", "-1", "100", "0", "", "", "1" };

    while (entries.size() < loadedCount)
        entries.add ("0");

    return entries;
}

SettingsFileStore::Loaded SettingsFileStore::load (const juce::String& version)
{
    Loaded loaded;
    const auto defaultBytes = bytesOf (format (defaults (version)));
    const auto snapshot = store.open (&defaultBytes);
    const auto entries = parse (textOf (snapshot));

    // An empty or unreadable file parses to nothing; two entries are not a file we wrote either.
    if (entries.size() > 2)
    {
        for (int i = 0; i < juce::jmin (entries.size(), loadedCount); ++i)
            loaded.entries.add (entries[i]);
    }
    else
    {
        // A file that is there but could not be read says nothing about itself.
        loaded.entries = defaults (version);
        loaded.invalid = ! snapshot.unreadable;
    }

    while (loaded.entries.size() < loadedCount)
        loaded.entries.add ("0");

    loaded.entries = stringsOf (store.track (store.decode (snapshot), entriesOf (loaded.entries)));
    return loaded;
}

void SettingsFileStore::rebase (const juce::StringArray& settings)
{
    store.rebase (entriesOf (settings));
}

bool SettingsFileStore::hasChanges (const juce::StringArray& settings) const
{
    return store.hasChanges (entriesOf (settings));
}

bool SettingsFileStore::write (const juce::StringArray& settings, EntryFileStore::Write when)
{
    return store.write (entriesOf (settings), when);
}

bool SettingsFileStore::writeWhenSettled (const juce::StringArray& settings, juce::uint32 nowMs)
{
    return store.writeWhenSettled (entriesOf (settings), nowMs);
}

bool SettingsFileStore::writeAtClose (const juce::StringArray& settings, EntryFileStore::Write when, double giveUpAtMs)
{
    return store.writeAtClose (entriesOf (settings), when, giveUpAtMs);
}

juce::String SettingsFileStore::format (const juce::StringArray& entries)
{
    juce::String text;

    for (const auto& entry : entries)
        text << "^|" << entry << "|^";

    return text;
}

juce::StringArray SettingsFileStore::parse (const juce::String& text)
{
    // Works on a plain character array: searching a juce::String from an index walks it from the
    // start each time, which a large garbage file would turn into minutes.
    const auto wide = text.toUTF32();
    const auto* chars = wide.getAddress();
    const int length = (int) wide.length();

    const auto find = [chars, length] (int from, juce::juce_wchar first, juce::juce_wchar second)
    {
        for (int i = juce::jmax (0, from); i + 1 < length; ++i)
            if (chars[i] == first && chars[i + 1] == second)
                return i;

        return -1;
    };

    juce::StringArray entries;
    int p = 0;
    int a = find (0, '^', '|');

    while (p < length)
    {
        if (a >= 0 && a < p)
            a = find (p, '^', '|');

        const int b = find (p, '|', '^');

        if (a < 0 || b <= 0)
            break;

        if (b > a + 2)
            entries.add (juce::String (juce::CharPointer_UTF32 (chars + a + 2), juce::CharPointer_UTF32 (chars + b)));
        else
            entries.add ({});

        p = b + 1;
    }

    return entries;
}

juce::String SettingsFileStore::textOf (const SharedFile::Snapshot& snapshot)
{
    if (! snapshot.whole || snapshot.bytes.getSize() < (size_t) shortestText)
        return {};

    return textOfBytes (snapshot.bytes);
}

juce::String SettingsFileStore::readText (const juce::File& file)
{
    return textOf (SharedFile (file, readLimit).read());
}

juce::MemoryBlock SettingsFileStore::bytesOf (const juce::String& text)
{
    juce::MemoryOutputStream bytes ((size_t) text.length());

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        bytes.writeByte ((char) (c < 256 ? c : '?'));
    }

    return bytes.getMemoryBlock();
}

EntryFileStore::Entries SettingsFileStore::entriesOf (const juce::StringArray& entries)
{
    EntryFileStore::Entries result;
    result.reserve ((size_t) entries.size());

    for (const auto& entry : entries)
    {
        const auto bytes = bytesOf (entry);
        result.emplace_back (static_cast<const char*> (bytes.getData()), bytes.getSize());
    }

    return result;
}

juce::StringArray SettingsFileStore::stringsOf (const EntryFileStore::Entries& entries)
{
    juce::StringArray result;

    for (const auto& entry : entries)
        result.add (textOfBytes (juce::MemoryBlock (entry.data(), entry.size())));

    return result;
}

bool SettingsFileStore::decode (const juce::MemoryBlock& bytes, EntryFileStore::Entries& entries)
{
    if (bytes.getSize() < (size_t) shortestText)
        return false;

    // The text ends at a zero byte: a file with entries after one cannot be read whole, and is
    // set aside before anything replaces it.
    const std::string_view all (static_cast<const char*> (bytes.getData()), bytes.getSize());
    const auto zero = all.find ('\0');

    if (zero != std::string_view::npos && all.find ("|^", zero) != std::string_view::npos)
        return false;

    const auto parsed = parse (textOfBytes (bytes));

    if (parsed.size() <= 2)
        return false;

    entries = entriesOf (parsed);
    return true;
}

bool SettingsFileStore::fits (size_t, const std::string& value)
{
    // Text ends at a zero byte, and an entry ends at the first "|^" after its "^|": a value that
    // holds either would cut the file's entries apart differently.
    const auto wrapped = "^|" + value;
    return value.find ('\0') == std::string::npos && wrapped.find ("|^") == std::string::npos;
}

juce::MemoryBlock SettingsFileStore::encode (const EntryFileStore::Entries& entries)
{
    juce::MemoryOutputStream out;

    for (const auto& entry : entries)
    {
        out.write ("^|", 2);
        out.write (entry.data(), entry.size());
        out.write ("|^", 2);
    }

    return out.getMemoryBlock();
}
