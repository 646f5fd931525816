#include "SafeFileWriter.h"

#include "FileFaults.h"
#include "WindowsApi.h"

#include <limits>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
// A temporary name is random; one already taken is skipped, but not without end.
constexpr int mostNameAttempts = 64;

enum class Written { whole, nameTaken, failed };

bool isHexDigit (juce::juce_wchar c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

/** A plain file itself, not through a link: the only kind a write ever leaves behind. */
bool isPlainFileItself (const juce::File& file)
{
   #if JUCE_WINDOWS
    return file.existsAsFile() && ! file.isSymbolicLink();
   #else
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
   #endif
}

bool faulty (FileFaults::Call call, const juce::File& target)
{
    return FileFaults::check (call, target) != FileFaults::Fault::none;
}

#if JUCE_WINDOWS
Written writeNew (const juce::File& file, const juce::File& target, const void* data, size_t size)
{
    if (faulty (FileFaults::Call::create, target))
        return Written::failed;

    const auto handle = ::CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_WRITE, 0, nullptr,
                                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_FILE_EXISTS ? Written::nameTaken : Written::failed;

    auto* bytes = static_cast<const char*> (data);
    bool ok = ! faulty (FileFaults::Call::write, target);

    for (size_t done = 0; ok && done < size;)
    {
        DWORD wrote = 0;
        const auto chunk = (DWORD) juce::jmin (size - done, (size_t) (1 << 30));
        ok = ::WriteFile (handle, bytes + done, chunk, &wrote, nullptr) && wrote > 0;
        done += wrote;
    }

    // Without the flush the rename can reach the disk before the data does, and a power cut
    // would leave an empty or partial file under the real name.
    ok = ok && ! faulty (FileFaults::Call::sync, target) && ::FlushFileBuffers (handle);
    ok = ::CloseHandle (handle) && ok;
    return ok ? Written::whole : Written::failed;
}
#else
Written writeNew (const juce::File& file, const juce::File& target, const void* data, size_t size)
{
    if (faulty (FileFaults::Call::create, target))
        return Written::failed;

    // Made new here, never opened through a link or over anything already there.
    const int descriptor = ::open (file.getFullPathName().toRawUTF8(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);

    if (descriptor < 0)
        return errno == EEXIST ? Written::nameTaken : Written::failed;

    auto* bytes = static_cast<const char*> (data);
    bool ok = ! faulty (FileFaults::Call::write, target);

    // A full disk or a size limit ends the loop with an error, not with a short file.
    for (size_t done = 0; ok && done < size;)
    {
        const auto n = ::write (descriptor, bytes + done, size - done);

        if (n > 0)
            done += (size_t) n;
        else
            ok = n < 0 && errno == EINTR;
    }

    // Without this the rename can reach the disk before the data does, and a power cut would
    // leave an empty or partial file under the real name.
    ok = ok && ! faulty (FileFaults::Call::sync, target) && ::fsync (descriptor) == 0;
    ok = ::close (descriptor) == 0 && ok;
    return ok ? Written::whole : Written::failed;
}
#endif
}

bool SafeFileWriter::remove (const juce::File& file)
{
    return removeIfThere (file) || (FileFaults::check (FileFaults::Call::remove, file) == FileFaults::Fault::none
                                    && ! file.exists() && ! file.isSymbolicLink());
}

bool SafeFileWriter::removeIfThere (const juce::File& file)
{
    if (FileFaults::check (FileFaults::Call::remove, file) != FileFaults::Fault::none)
        return false;

   #if JUCE_WINDOWS
    return ::DeleteFileW (file.getFullPathName().toWideCharPointer()) != 0;
   #else
    return ::unlink (file.getFullPathName().toRawUTF8()) == 0;
   #endif
}

bool SafeFileWriter::replaceContents (const juce::File& target, const void* data, size_t size, std::optional<double> giveUpAtMs)
{
    // A virus scan or a backup holds a file for a good part of a second; a close that must not
    // stall its host waits no longer than it may.
    const auto busyUntil = juce::jmin (juce::Time::getMillisecondCounterHiRes() + busyRetryMs,
                                       giveUpAtMs.value_or (std::numeric_limits<double>::max()));

    if (target.isDirectory() || target.getParentDirectory().createDirectory().failed())
        return false;

    juce::Random random;

    for (int attempt = 0; attempt < mostNameAttempts; ++attempt)
    {
        const auto temporary = temporaryFor (target, (juce::uint32) random.nextInt());
        const auto written = writeNew (temporary, target, data, size);

        if (written == Written::nameTaken)
            continue;

        // A rename within one folder: readers see either the old file or the new one.
        if (written == Written::whole && moveOver (temporary, target, busyUntil))
            return true;

        // One that cannot be removed now is a leftover for the next holder of the lock.
        remove (temporary);
        return false;
    }

    return false;
}

SafeFileWriter::Moved SafeFileWriter::moveOnce (const juce::File& from, const juce::File& to)
{
    const auto fault = FileFaults::check (FileFaults::Call::rename, to);

    if (fault != FileFaults::Fault::none)
        return fault == FileFaults::Fault::busy ? Moved::busy : Moved::failed;

   #if JUCE_WINDOWS
    if (::MoveFileExW (from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Moved::done;

    // Any handle open on the old file without shared deletion refuses the replace, for as long
    // as the scanner or indexer that opened it takes.
    const auto error = ::GetLastError();
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION
               ? Moved::busy : Moved::failed;
   #else
    if (::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0)
        return Moved::done;

    return errno == EBUSY || errno == ETXTBSY ? Moved::busy : Moved::failed;
   #endif
}

bool SafeFileWriter::moveOver (const juce::File& from, const juce::File& to, double giveUpAt)
{
    // A busy old file is tried again, less and less often, until the bound.
    for (int pauseMs = 5;; pauseMs = juce::jmin (pauseMs * 2, 100))
    {
        const auto moved = moveOnce (from, to);

        if (moved != Moved::busy || juce::Time::getMillisecondCounterHiRes() >= giveUpAt)
            return moved == Moved::done;

        juce::Thread::sleep (juce::jmax (1, juce::jmin (pauseMs, (int) (giveUpAt - juce::Time::getMillisecondCounterHiRes()))));
    }
}

juce::File SafeFileWriter::temporaryFor (const juce::File& target, juce::uint32 number)
{
    return target.getSiblingFile ("." + target.getFileNameWithoutExtension() + "_temp"
                                  + juce::String::toHexString ((juce::int64) number) + target.getFileExtension());
}

std::optional<juce::String> SafeFileWriter::targetNameOf (const juce::String& name)
{
    const int marker = name.lastIndexOf ("_temp");

    if (! name.startsWithChar ('.') || marker < 2)
        return std::nullopt;

    const auto rest = name.substring (marker + 5);
    int end = 0;

    while (end < rest.length() && isHexDigit (rest[end]))
        ++end;

    if (end == 0)
        return std::nullopt;

    // A name that was taken got a counter, after an underscore when the number ends in a digit.
    if (end + 1 < rest.length() && rest[end] == '_' && juce::CharacterFunctions::isDigit (rest[end + 1]))
        for (++end; end < rest.length() && juce::CharacterFunctions::isDigit (rest[end]);)
            ++end;

    const auto extension = rest.substring (end);

    if (extension.isNotEmpty() && (extension[0] != '.' || extension.length() < 2 || extension.lastIndexOfChar ('.') != 0))
        return std::nullopt;

    return name.substring (1, marker) + extension;
}

int SafeFileWriter::removeLeftovers (const juce::File& folder,
                                     const std::function<bool (const juce::String& targetName)>& meantFor,
                                     std::optional<juce::Time> olderThan)
{
    int removed = 0;

    // Only hidden names with the marker are looked at: a folder may hold thousands of backups.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, ".*_temp*"))
    {
        const auto meant = targetNameOf (file.getFileName());

        if (! meant.has_value() || ! meantFor (*meant) || ! isPlainFileItself (file))
            continue;

        if (olderThan.has_value() && file.getLastModificationTime() >= *olderThan)
            continue;

        if (remove (file))
            ++removed;
    }

    return removed;
}
