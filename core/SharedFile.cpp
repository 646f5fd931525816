#include "SharedFile.h"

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

/** A file opened for reading only when it is a plain file. The open never waits: a pipe or a
    device put in the file's place (even between a look and the open) is opened without blocking,
    found out by what was opened, and closed again unread. */
class PlainFileReader
{
public:
    explicit PlainFileReader (const juce::File& file)
    {
       #if JUCE_WINDOWS
        // Named pipes live outside the file system; a folder cannot be opened this way.
        handle = ::CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);

        if (handle != INVALID_HANDLE_VALUE && (::GetFileType (handle) != FILE_TYPE_DISK || ! describe()))
            close();
       #else
        descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

        if (descriptor >= 0 && ! describe())
            close();
       #endif
    }

    ~PlainFileReader() { close(); }

    PlainFileReader (const PlainFileReader&) = delete;
    PlainFileReader& operator= (const PlainFileReader&) = delete;

    bool isOpen() const
    {
       #if JUCE_WINDOWS
        return handle != INVALID_HANDLE_VALUE;
       #else
        return descriptor >= 0;
       #endif
    }

    /** Reads from the start up to `limit` bytes; `ended` tells whether the file ended within
        them. */
    juce::MemoryBlock readUpTo (size_t limit, bool& ended)
    {
        ended = false;
        juce::MemoryBlock bytes (juce::jmin (limit, (size_t) juce::jmax ((juce::int64) 0, stamp.size)));
        size_t got = 0;

        for (;;)
        {
            if (got == bytes.getSize())
            {
                if (got >= limit)
                {
                    // One byte more tells a file of exactly the bound from a longer one.
                    char extra;
                    ended = readSome (&extra, 1) == 0;
                    break;
                }

                bytes.setSize (juce::jmin (limit, juce::jmax ((size_t) 4096, got * 2)));
            }

            const auto n = readSome (static_cast<char*> (bytes.getData()) + got, bytes.getSize() - got);

            if (n <= 0)
            {
                ended = n == 0;
                break;
            }

            got += (size_t) n;
        }

        bytes.setSize (got);
        describe();   // as it stands after the read
        return bytes;
    }

    SharedFile::Stamp stamp;

private:
   #if JUCE_WINDOWS
    bool describe()
    {
        BY_HANDLE_FILE_INFORMATION info {};

        if (! ::GetFileInformationByHandle (handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return false;

        stamp.device = info.dwVolumeSerialNumber;
        stamp.identity = ((juce::uint64) info.nFileIndexHigh << 32) | info.nFileIndexLow;
        stamp.size = (juce::int64) (((juce::uint64) info.nFileSizeHigh << 32) | info.nFileSizeLow);
        stamp.modifiedNs = (juce::int64) ((((juce::uint64) info.ftLastWriteTime.dwHighDateTime << 32)
                                           | info.ftLastWriteTime.dwLowDateTime) * 100);
        return true;
    }

    juce::int64 readSome (char* destination, size_t count)
    {
        DWORD got = 0;
        const auto wanted = (DWORD) juce::jmin (count, (size_t) (1 << 30));
        return ::ReadFile (handle, destination, wanted, &got, nullptr) ? (juce::int64) got : -1;
    }

    void close()
    {
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle (handle);

        handle = INVALID_HANDLE_VALUE;
    }

    HANDLE handle = INVALID_HANDLE_VALUE;
   #else
    bool describe()
    {
        struct stat info {};

        if (::fstat (descriptor, &info) != 0 || ! S_ISREG (info.st_mode))
            return false;

        stamp.device = (juce::uint64) info.st_dev;
        stamp.identity = (juce::uint64) info.st_ino;
        stamp.size = (juce::int64) info.st_size;
        stamp.modifiedNs = (juce::int64) info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec;
        return true;
    }

    juce::int64 readSome (char* destination, size_t count)
    {
        for (;;)
        {
            const auto n = ::read (descriptor, destination, count);

            if (n >= 0 || errno != EINTR)
                return (juce::int64) n;
        }
    }

    void close()
    {
        if (descriptor >= 0)
            ::close (descriptor);

        descriptor = -1;
    }

    int descriptor = -1;
   #endif
};
}

bool SharedFile::Stamp::operator== (const Stamp& other) const
{
    return device == other.device && identity == other.identity && size == other.size && modifiedNs == other.modifiedNs;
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
        return snapshot;

    bool ended = false;
    snapshot.plain = true;
    snapshot.bytes = reader.readUpTo (limit, ended);
    snapshot.whole = ended;
    snapshot.stamp = reader.stamp;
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

bool SharedFile::replace (const void* data, size_t size) const
{
    return SafeFileWriter::replaceContents (target(), data, size);
}
