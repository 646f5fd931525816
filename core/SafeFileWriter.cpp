#include "SafeFileWriter.h"

bool SafeFileWriter::replaceContents (const juce::File& target, const void* data, size_t size)
{
    if (target.isDirectory() || target.getParentDirectory().createDirectory().failed())
        return false;

    const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    if (! writeWhole (temporary.getFile(), data, size))
        return false;

    // A rename within one folder: readers see either the old file or the new one.
    return temporary.overwriteTargetFileWithTemporary();
}

bool SafeFileWriter::writeWhole (const juce::File& file, const void* data, size_t size)
{
    {
        juce::FileOutputStream out (file);

        if (! out.openedOk())
            return false;

        if (size > 0 && ! out.write (data, size))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // A short write (a full disk, a size limit) does not always leave an error status behind.
    return file.getSize() == (juce::int64) size;
}
