// The settings file: parseSettings on arbitrary text, the load that reads the file from the
// settings folder, and (for some inputs) a whole controller start-up and shut-down on it.
//
// Input: a steering byte (bit 0 a whole controller start-up and shut-down on the file, bit 1 a
// change of a setting before the shut-down), then the file.

#include "FuzzInput.h"
#include "FuzzSupport.h"
#include "core/controller/MidiCntrState.h"

namespace
{
constexpr int loadedEntries = 50;
// No settings file is larger; a larger one is not read at all.
constexpr int largestFile = 64 * 1024;

juce::String textOf (const juce::Array<juce::uint8>& bytes)
{
    // The file is 8-bit text: one character per byte, as the loader reads it; like any text
    // it ends at a NUL byte.
    juce::String text;
    text.preallocateBytes ((size_t) bytes.size() * 2);

    for (const auto byte : bytes)
    {
        if (byte == 0)
            break;

        text += juce::String::charToString ((juce::juce_wchar) byte);
    }

    return text;
}

/** Entries follow a NUL byte: the text ends before them, so the file cannot be read whole. */
bool hasEntriesAfterANul (const juce::Array<juce::uint8>& bytes)
{
    const auto nul = bytes.indexOf (0);

    for (int i = nul; nul >= 0 && i + 1 < bytes.size(); ++i)
        if (bytes[i] == '|' && bytes[i + 1] == '^')
            return true;

    return false;
}

void checkParse (const juce::String& text)
{
    const auto entries = SettingsFileStore::parse (text);
    fuzzCheck (entries.size() <= text.length() / 2, "each entry needs its two marks");

    for (const auto& entry : entries)
        fuzzCheck (! entry.contains ("|^"), "an entry ends at the first closing mark");

    bool plain = true;

    for (const auto& entry : entries)
        plain = plain && ! entry.containsAnyOf ("^|");

    if (plain)
        fuzzCheck (SettingsFileStore::parse (SettingsFileStore::format (entries)) == entries,
                   "plain entries survive a save and a load");
}

void writeSettingsFile (const juce::Array<juce::uint8>& bytes)
{
    const auto file = ControllerSettings::file();
    file.getParentDirectory().createDirectory();
    fuzzCheck (file.replaceWithData (bytes.getRawDataPointer(), (size_t) bytes.size()), "the settings file can be written");
}

/** What the load should give, from the file's text; no bytes at all stand for no file, which
    is written with the defaults and then read. */
juce::StringArray expectedSettings (const juce::Array<juce::uint8>& bytes, bool& invalid)
{
    const bool readable = bytes.size() >= 6 && bytes.size() <= largestFile;
    const auto entries = readable ? SettingsFileStore::parse (textOf (bytes)) : juce::StringArray();
    invalid = entries.size() <= 2 && ! bytes.isEmpty();
    juce::StringArray expected;

    if (entries.size() <= 2)
    {
        expected.addArray ({ "1.4.4", "-1", "-1", "-1", "100", "0", "", "", "1" });
    }
    else
    {
        for (int i = 0; i < juce::jmin (entries.size(), loadedEntries); ++i)
            expected.add (entries[i]);
    }

    while (expected.size() < loadedEntries)
        expected.add ("0");

    return expected;
}

void checkLoad (const juce::Array<juce::uint8>& bytes)
{
    auto& state = sharedController();
    const auto keptSettings = state.controllerSettings.settings;

    writeSettingsFile (bytes);
    state.controllerSettings.settingsInvalid = false;
    state.controllerSettings.readWriteSettings (0);

    bool invalid = false;
    const auto expected = expectedSettings (bytes, invalid);
    fuzzCheck (state.controllerSettings.settings.size() == loadedEntries, "a load gives 50 entries");
    fuzzCheck (state.controllerSettings.settings == expected, "a load takes the first 50 entries, or the defaults");
    fuzzCheck (state.controllerSettings.settingsInvalid == invalid, "only a file of two entries or fewer is invalid");

    state.controllerSettings.settings = keptSettings;
}

juce::Array<juce::uint8> settingsFileBytes()
{
    juce::MemoryBlock block;
    ControllerSettings::file().loadFileAsData (block);
    return { static_cast<const juce::uint8*> (block.getData()), (int) block.getSize() };
}

void checkStartUp (const juce::Array<juce::uint8>& bytes, bool change)
{
    writeSettingsFile (bytes);
    const auto atStart = settingsFileBytes();   // no bytes: the file is missing

    {
        MidiCntrState state;
        fuzzCheck (state.controllerSettings.settings.size() == loadedEntries + 32, "after start-up the settings hold 82 entries");
        fuzzCheck (state.ports.channel >= 1 && state.ports.channel <= 16, "the channel is 1 to 16");
        fuzzCheck (state.controllerSettings.asInt (42) == state.ports.channel, "entry 42 holds the channel");
        fuzzCheck (state.ports.latencies.size() == 7, "seven latencies");
        fuzzCheck (state.controllerSettings.asInt (10) == 333, "the latency entries are marked");

        const int keyboard = state.controllerSettings.asInt (3);
        fuzzCheck (keyboard <= 0 || keyboard != state.controllerSettings.asInt (1), "the keyboard never shares the synthesizer's input");
        checkControllerShape (state);

        if (change)
            state.controllerSettings.settings.set (6, "777");
    }

    const auto saved = settingsFileBytes();
    bool invalid = true;
    expectedSettings (saved, invalid);

    if (! change)
    {
        // Nothing changed: the file is as the start-up left it (a missing one got the defaults).
        fuzzCheck (atStart.isEmpty() ? ! invalid : saved == atStart, "an instance that changed nothing leaves the file as it was");
        checkSetAsideCopies (ControllerSettings::file(), atStart, 0, "nothing is set aside without a write");
        return;
    }

    // The shut-down saved every entry, over the file or beside what it could not read.
    bool invalidAtStart = true;
    expectedSettings (atStart, invalidAtStart);
    fuzzCheck (! invalid, "the saved file loads again");
    fuzzCheck (SettingsFileStore::parse (textOf (saved))[6] == "777", "the change is in the file");
    const bool readWhole = ! invalidAtStart && ! (atStart.size() >= 6 && hasEntriesAfterANul (atStart));
    checkSetAsideCopies (ControllerSettings::file(), atStart, readWhole ? 0 : 1,
                         "only a file that could not be read whole is set aside, once");
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Every file here is written whole before it is read: waiting for another writer to finish
    // it would only slow the runs down.
    EntryFileStore::readsOfAnIncompleteFile = 1;
    sharedController();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    FuzzInput input (data, size);
    const int steering = input.takeByte();
    const auto bytes = input.takeRest();

    checkParse (textOf (bytes));
    checkLoad (bytes);

    if ((steering & 1) != 0)
        checkStartUp (bytes, (steering & 2) != 0);

    return 0;
}
