#pragma once

#include <juce_core/juce_core.h>

/** Replaces a file's contents so that the file is never seen half-written: the bytes go to a
    temporary file in the same folder, which is then renamed over the old one. Whatever fails
    on the way, the old file stays exactly as it was. */
class SafeFileWriter
{
public:
    /** Creates the file's folder when needed; returns false when anything failed. */
    static bool replaceContents (const juce::File& target, const void* data, size_t size);

private:
    static bool writeWhole (const juce::File& file, const void* data, size_t size);
    static bool syncToDisk (const juce::File& file);
};
