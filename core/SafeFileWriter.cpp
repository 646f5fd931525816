#include "SafeFileWriter.h"

#include "WindowsApi.h"

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <unistd.h>
#endif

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
    return file.getSize() == (juce::int64) size && syncToDisk (file);
}

bool SafeFileWriter::syncToDisk (const juce::File& file)
{
    // Without this the rename can reach the disk before the data does, and a power cut would
    // leave an empty or partial file under the real name.
   #if JUCE_WINDOWS
    const auto handle = ::CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;

    const bool synced = ::FlushFileBuffers (handle) != 0;
    ::CloseHandle (handle);
    return synced;
   #else
    const int descriptor = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;

    const bool synced = ::fsync (descriptor) == 0;
    ::close (descriptor);
    return synced;
   #endif
}
