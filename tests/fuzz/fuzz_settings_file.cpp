// The settings file: parseSettings on arbitrary text, the load that reads the file from the
// settings folder, and (for some inputs) a whole controller start-up and shut-down on it.
//
// Input: a steering byte (bit 0 a whole controller start-up on the file), then the file.

#include "FuzzInput.h"
#include "FuzzSupport.h"
#include "MidiCntrState.h"

namespace
{
constexpr int loadedEntries = 50;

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

void checkParse (const juce::String& text)
{
    const auto entries = MidiCntrState::parseSettings (text);
    fuzzCheck (entries.size() <= text.length() / 2, "each entry needs its two marks");

    for (const auto& entry : entries)
        fuzzCheck (! entry.contains ("|^"), "an entry ends at the first closing mark");

    bool plain = true;

    for (const auto& entry : entries)
        plain = plain && ! entry.containsAnyOf ("^|");

    if (plain)
        fuzzCheck (MidiCntrState::parseSettings (MidiCntrState::formatSettings (entries)) == entries,
                   "plain entries survive a save and a load");
}

void writeSettingsFile (const juce::Array<juce::uint8>& bytes)
{
    const auto file = MidiCntrState::settingsFile();
    file.getParentDirectory().createDirectory();
    fuzzCheck (file.replaceWithData (bytes.getRawDataPointer(), (size_t) bytes.size()), "the settings file can be written");
}

/** What the load should give, from the file's text; no bytes at all stand for no file, which
    is written with the defaults and then read. */
juce::StringArray expectedSettings (const juce::Array<juce::uint8>& bytes, bool& invalid)
{
    const auto entries = bytes.size() < 6 ? juce::StringArray() : MidiCntrState::parseSettings (textOf (bytes));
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
    const auto keptSettings = state.settings;

    writeSettingsFile (bytes);
    state.settingsInvalid = false;
    state.readWriteSettings (0);

    bool invalid = false;
    const auto expected = expectedSettings (bytes, invalid);
    fuzzCheck (state.settings.size() == loadedEntries, "a load gives 50 entries");
    fuzzCheck (state.settings == expected, "a load takes the first 50 entries, or the defaults");
    fuzzCheck (state.settingsInvalid == invalid, "only a file of two entries or fewer is invalid");

    state.settings = keptSettings;
}

void checkStartUp (const juce::Array<juce::uint8>& bytes)
{
    writeSettingsFile (bytes);

    {
        MidiCntrState state;
        fuzzCheck (state.settings.size() == loadedEntries + 32, "after start-up the settings hold 82 entries");
        fuzzCheck (state.channel >= 1 && state.channel <= 16, "the channel is 1 to 16");
        fuzzCheck (state.settingAsInt (42) == state.channel, "entry 42 holds the channel");
        fuzzCheck (state.latencies.size() == 7, "seven latencies");
        fuzzCheck (state.settingAsInt (10) == 333, "the latency entries are marked");

        const int keyboard = state.settingAsInt (3);
        fuzzCheck (keyboard <= 0 || keyboard != state.settingAsInt (1), "the keyboard never shares the synthesizer's input");
        checkControllerShape (state);
    }

    // The shut-down saved every entry.
    bool invalid = true;
    std::vector<juce::uint8> saved;
    juce::MemoryBlock block;

    if (MidiCntrState::settingsFile().loadFileAsData (block))
        saved.assign (static_cast<const juce::uint8*> (block.getData()), static_cast<const juce::uint8*> (block.getData()) + block.getSize());

    expectedSettings (juce::Array<juce::uint8> (saved.data(), (int) saved.size()), invalid);
    fuzzCheck (! invalid, "the saved file loads again");
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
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
        checkStartUp (bytes);

    return 0;
}
