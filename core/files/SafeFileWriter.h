#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

/** Replaces a file's contents so that the file is never seen half-written: the bytes go to a
    temporary file of a name of its own beside it, reach the disk, and the temporary file is then
    renamed over the old one. Whatever fails on the way, the old file stays exactly as it was and
    the temporary file is removed.

    A writer killed on the way leaves its temporary file behind: whoever holds the folder's lock
    (so that no write of the same file can be running) removes such leftovers by their name. */
class SafeFileWriter
{
public:
    /** Creates the file's folder when needed; returns false when anything failed. A rename over
        a busy old file is tried again for `busyRetryMs`, but not past `giveUpAtMs` when given
        (at least once). */
    static bool replaceContents (const juce::File& target, const void* data, size_t size,
                                 std::optional<double> giveUpAtMs = {});

    /** Removes a file, as the seam lets it; true when it is gone. */
    static bool remove (const juce::File& file);

    /** Removes a file; true only when this call removed it (not when it was gone already, as
        when another process renamed it a moment before). */
    static bool removeIfThere (const juce::File& file);

    /** The temporary name of a write of `target`: ".<name>_temp<hex>.<extension>", hidden beside
        it, the hex number random (the form the plug-in's writes have always had). */
    static juce::File temporaryFor (const juce::File& target, juce::uint32 number);

    /** The name of the file that a write under the temporary name `name` was meant for, or
        nothing when `name` is no such temporary name. */
    static std::optional<juce::String> targetNameOf (const juce::String& name);

    /** Removes the plain files in `folder` that are temporary files of writes of a file that
        `meantFor` accepts by its name and, when `olderThan` is given, were last changed before
        it. Returns how many were removed. */
    static int removeLeftovers (const juce::File& folder,
                                const std::function<bool (const juce::String& targetName)>& meantFor,
                                std::optional<juce::Time> olderThan = {});

    /** How long a rename over a file that another program holds open is tried again. */
    static constexpr int busyRetryMs = 1000;

private:
    enum class Moved { done, busy, failed };

    static Moved moveOnce (const juce::File& from, const juce::File& to);
    static bool moveOver (const juce::File& from, const juce::File& to, double giveUpAtMs);
};
