#pragma once

#include <juce_core/juce_core.h>

#include "SettingsFileStore.h"

/** The instance's settings entries and the settings file every instance shares.

    Thread: the message thread reads and writes the entries; the instance's destructor writes
    them at close on whatever thread destroys it. Owns the entries (`settings`), the file's store and the
    two flags the editor keeps with them.
*/
class ControllerSettings
{
public:
    static constexpr int appendedEntries = 32;

    static juce::String versionText();
    static juce::File folder();
    static juce::File file();
    /** Writes `entries` as the settings file would hold them (for setting up a file to load). */
    static bool writeFile (const juce::StringArray& entries);
    /** Replaces `target`'s contents with `text`, one byte per character, never half-written. */
    static bool writeTextFile (const juce::File& target, const juce::String& text);

    /** Reads the file, then appends the entries beyond what older files hold. */
    void load();
    /** Mode 0 loads the file; any other mode saves: the entries this instance changed go on top
        of the newest file, and the rest as this instance holds them unless another instance
        wrote the file meanwhile. */
    void readWriteSettings (int mode);
    /** Entry `index` read from its leading digits; 0 when missing or not a number. */
    int asInt (int index) const;
    void set (int index, const juce::String& text) { settings.set (index, text); }

    /** Start-up's own corrections are no changes of this instance's: they never overrule what
        another instance stored. */
    void rebase() { store.rebase (settings); }
    void writeWhenSettled (juce::uint32 nowMs) { store.writeWhenSettled (settings, nowMs); }
    bool writeAtClose (double giveUpAtMs) { return store.writeAtClose (settings, EntryFileStore::Write::changesOrCreate, giveUpAtMs); }

    /** The entries, as the file holds them and the appended ones after. */
    juce::StringArray settings;
    SettingsFileStore store { file() };
    bool firstOpenDone = false;
    /** The file was there but unusable when it was loaded. */
    bool settingsInvalid = false;
};
