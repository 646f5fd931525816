/*
 * Loads and saves the settings entries through a file store and carries the latency table between
 * those entries and the live values. initLatency and setLatency both go through replaceLatencies,
 * which fills the live copies that currentDelayMs later reads, one load at a time.
 */
#include "MidiCntrState.h"

#include "SafeFileWriter.h"

namespace
{
constexpr int latencyMarker = 333;
}

juce::String MidiCntrState::versionText() { return "1.4.4"; }
juce::String MidiCntrState::settingsFileName() { return "mphcfgx4.dat"; }
juce::String MidiCntrState::bankFileName() { return "data_X4m.mph"; }

juce::File MidiCntrState::settingsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getSiblingFile ("VornSettings");
}

juce::File MidiCntrState::settingsFile()
{
    return settingsFolder().getChildFile (settingsFileName());
}

// Mode 0 loads, any other mode writes. A valid load leaves settingsInvalid as it was.
void MidiCntrState::readWriteSettings (int mode)
{
    if (mode != 0)
    {
        settingsStore.write (settings, EntryFileStore::Write::always);
        return;
    }

    const auto loaded = settingsStore.load (versionText());
    settings = loaded.entries;

    if (loaded.invalid)
        settingsInvalid = true;
}

void MidiCntrState::setDefaultSettings()
{
    settings = SettingsFileStore::defaults (versionText());
}

juce::String MidiCntrState::formatSettings (const juce::StringArray& entries)
{
    return SettingsFileStore::format (entries);
}

juce::StringArray MidiCntrState::parseSettings (const juce::String& text)
{
    return SettingsFileStore::parse (text);
}

juce::String MidiCntrState::readSettingsText (const juce::File& file)
{
    return SettingsFileStore::readText (file);
}

bool MidiCntrState::writeTextFile (const juce::File& file, const juce::String& text)
{
    const auto bytes = SettingsFileStore::bytesOf (text);
    return SafeFileWriter::replaceContents (file, bytes.getData(), bytes.getSize());
}

void MidiCntrState::initLatency()
{
    // Without the marker in entry 10 the delay entries are reset to 0 before they are read below.
    if (settingAsInt (10) != latencyMarker)
    {
        settings.set (10, juce::String (latencyMarker));

        for (int i = 11; i <= 16; ++i)
            settings.set (i, "0");

        settings.set (17, "402");
        settings.set (18, "0");
    }

    juce::Array<int> delays;

    for (const int entry : { 11, 12, 13, 14, 15, 16, 18 })
        delays.add (settingAsInt (entry));

    replaceLatencies (0, delays);
}

// Needs seven delays: the first six go to entries 11 to 16 and the seventh to 18, because 17 holds
// the mode.
void MidiCntrState::setLatency (int mode, const juce::Array<int>& delays)
{
    replaceLatencies (mode, delays);

    settings.set (10, juce::String (latencyMarker));

    for (int i = 0; i < 6; ++i)
        settings.set (11 + i, juce::String (delays[i]));

    settings.set (17, juce::String (mode));
    settings.set (18, juce::String (delays[6]));
}

// The delays come by value, so the swap at the end takes over this copy and the caller's array
// stays intact.
void MidiCntrState::replaceLatencies (int mode, juce::Array<int> delays)
{
    for (size_t i = 0; i < liveLatencies.size(); ++i)
        liveLatencies[i] = delays[(int) i];

    liveLatencyMode = mode;
    latencyMode = mode;
    latencies.swapWith (delays);
}

// Reads an optional minus and the digits right after it: "-12 ms" gives -12, while "abc" or an
// empty entry gives 0.
int MidiCntrState::settingAsInt (int index) const
{
    const auto text = settings[index];
    const bool negative = text.startsWithChar ('-');
    const auto digits = text.substring (negative ? 1 : 0).initialSectionContainingOnly ("0123456789");

    if (digits.isEmpty())
        return 0;

    const int value = digits.substring (0, 9).getIntValue();   // nine digits cannot overflow
    return negative ? -value : value;
}

int MidiCntrState::currentDelayMs() const
{
    // A mode of 100 or more turns the delay off, as does a rate index outside the table.
    if (liveLatencyMode.load() >= 100)
        return 0;

    const int index = rateIndex.load();
    return juce::isPositiveAndBelow (index, (int) liveLatencies.size()) ? liveLatencies[(size_t) index].load() : 0;
}
