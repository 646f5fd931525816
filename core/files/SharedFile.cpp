#include "SharedFile.h"

#include "FileFaults.h"
#include "SafeFileWriter.h"
#include "WindowsApi.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <cstdio>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
// A chain of links longer than this is taken for a loop.
constexpr int mostLinksFollowed = 16;
// Backups made within one second get a counter; past this many something else is wrong.
constexpr int mostBackupAttempts = 1000;
}

SharedFile::SharedFile (juce::File place, size_t readLimit)
    : where (std::move (place)), limit (readLimit)
{
}

juce::File SharedFile::target() const
{
    auto file = where;

    for (int i = 0; i < mostLinksFollowed && file.isSymbolicLink(); ++i)
        file = file.getLinkedTarget();

    return file;
}

bool SharedFile::isPresent (const juce::File& file)
{
    return file.exists() || file.isSymbolicLink();
}

SharedFile::Snapshot SharedFile::read() const
{
    Snapshot snapshot;
    snapshot.present = isPresent (where);

    if (! snapshot.present)
        return snapshot;

    // Opened through its links by the system itself: nothing can be swapped in between.
    PlainFileReader reader (where);

    if (! reader.isOpen())
    {
        snapshot.unreadable = reader.couldNotRead();
        return snapshot;
    }

    bool ended = false;
    snapshot.plain = true;
    snapshot.bytes = reader.readUpTo (limit, ended);
    snapshot.whole = ended;
    snapshot.unreadable = reader.couldNotRead();
    snapshot.stamp = reader.stamp();
    return snapshot;
}

juce::File SharedFile::backupName (const juce::File& file, juce::Time when, int attempt)
{
    // Built from the file's own name only, so the backup always lands beside it.
    auto name = file.getFileName() + "." + when.formatted ("%Y%m%d-%H%M%S");

    if (attempt > 0)
        name << "-" << (attempt + 1);

    return file.getSiblingFile (name + ".bak");
}

juce::File SharedFile::moveAside() const
{
    if (FileFaults::check (FileFaults::Call::setAside, where) != FileFaults::Fault::none)
        return {};

    const auto now = juce::Time::getCurrentTime();

    for (int attempt = 0; attempt < mostBackupAttempts; ++attempt)
    {
        const auto backup = backupName (where, now, attempt);

        if (isPresent (backup))
            continue;

        if (renameWithoutReplacing (where, backup))
            return backup;

        // Taken in the meantime: try the next name; anything else cannot be helped.
        if (! isPresent (backup))
            return {};
    }

    return {};
}

bool SharedFile::putBack (const juce::File& backup) const
{
    return FileFaults::check (FileFaults::Call::putBack, where) == FileFaults::Fault::none
           && renameWithoutReplacing (backup, where);
}

bool SharedFile::renameWithoutReplacing (const juce::File& from, const juce::File& to)
{
   #if JUCE_WINDOWS
    // Without MOVEFILE_REPLACE_EXISTING an existing name is never replaced.
    return MoveFileW (from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer()) != 0;
   #else
    const auto fromPath = from.getFullPathName().toStdString();
    const auto toPath = to.getFullPathName().toStdString();

   #if defined (RENAME_NOREPLACE)
    if (::renameat2 (AT_FDCWD, fromPath.c_str(), AT_FDCWD, toPath.c_str(), RENAME_NOREPLACE) == 0)
        return true;

    if (errno != EINVAL && errno != ENOSYS)
        return false;
   #endif

    // A file system without the no-replace rename: the name was free a moment ago, and the
    // caller holds the folder's lock.
    struct stat info {};

    if (::lstat (toPath.c_str(), &info) == 0)
        return false;

    return ::rename (fromPath.c_str(), toPath.c_str()) == 0;
   #endif
}

bool SharedFile::replace (const void* data, size_t size, std::optional<double> giveUpAtMs) const
{
    return SafeFileWriter::replaceContents (target(), data, size, giveUpAtMs);
}
