/*
 * Locates the shared settings file, loads and saves its entries through the store, and reads
 * single entries as integers. Loading replaces the entries and then appends the extra ones. A
 * later save passes the whole array to the store, appended entries included.
 */
#include "ControllerSettings.h"

#include "SafeFileWriter.h"

juce::String ControllerSettings::versionText() { return "1.4.4"; }

juce::File ControllerSettings::folder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getSiblingFile ("VornSettings");
}

juce::File ControllerSettings::file()
{
    return folder().getChildFile ("mphcfgx4.dat");
}

bool ControllerSettings::writeFile (const juce::StringArray& fileEntries)
{
    return writeTextFile (file(), SettingsFileStore::format (fileEntries));
}

bool ControllerSettings::writeTextFile (const juce::File& target, const juce::String& text)
{
    const auto bytes = SettingsFileStore::bytesOf (text);
    return SafeFileWriter::replaceContents (target, bytes.getData(), bytes.getSize());
}

void ControllerSettings::load()
{
    readWriteSettings (0);

    // Has to follow the read, which replaces the whole array and would drop entries added before
    // it.
    for (int i = 0; i < appendedEntries; ++i)
        settings.add ("0");
}

void ControllerSettings::readWriteSettings (int mode)
{
    if (mode != 0)
    {
        store.write (settings, EntryFileStore::Write::always);
        return;
    }

    const auto loaded = store.load (versionText());
    settings = loaded.entries;

    if (loaded.invalid)
        settingsInvalid = true;
}

int ControllerSettings::asInt (int index) const
{
    const auto text = settings[index];
    const bool negative = text.startsWithChar ('-');
    // Only the digits up to the first other character count: "-12x" gives -12, "x12" gives 0, and
    // "1234567890" is cut to 123456789.
    const auto digits = text.substring (negative ? 1 : 0).initialSectionContainingOnly ("0123456789");

    if (digits.isEmpty())
        return 0;

    const int value = digits.substring (0, 9).getIntValue();   // nine digits cannot overflow
    return negative ? -value : value;
}
