/*
 * Opens a file without waiting, asks the open handle whether it is a plain file, and reads it up
 * to a bound. The constructor opens and describes; describe() fills the stamp, whose size then
 * sets the first buffer of readUpTo(), which takes the stamp again at the end. Reading goes on
 * from the handle's position and nothing rewinds it, so a second full read needs a new reader. The
 * Windows and POSIX halves supply the same helpers.
 */
#include "PlainFileReader.h"

#include "FileFaults.h"
#include "WindowsApi.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

bool PlainFileReader::Stamp::operator== (const Stamp& other) const
{
    return device == other.device && identity == other.identity && size == other.size && modifiedNs == other.modifiedNs;
}

PlainFileReader::PlainFileReader (const juce::File& file)
{
    const auto fault = FileFaults::check (FileFaults::Call::openToRead, file);

    // Every kind of fault counts as a refusal here, and the handle stays closed.
    if (fault != FileFaults::Fault::none)
    {
        refused = true;
        return;
    }

   #if JUCE_WINDOWS
    // Named pipes live outside the file system, and a folder cannot be opened this way; a
    // device is no disk file.
    const auto opened = ::CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    handle = opened != INVALID_HANDLE_VALUE ? opened : nullptr;
    // Opening a folder is refused with "access denied", which refusedBy() would count, hence the
    // extra look. The error is read first, before another system call can replace it.
    refused = handle == nullptr && refusedBy ((int) ::GetLastError()) && ! file.isDirectory();

    if (handle != nullptr && (::GetFileType (handle) != FILE_TYPE_DISK || ! describe()))
        close();
   #else
    descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    refused = descriptor < 0 && refusedBy (errno);

    // A folder does open read-only here; describe() turns it away, and refused stays false because
    // there is nothing to read.
    if (descriptor >= 0 && ! describe())
        close();
   #endif
}

PlainFileReader::~PlainFileReader()
{
    close();
}

bool PlainFileReader::isOpen() const
{
   #if JUCE_WINDOWS
    return handle != nullptr;
   #else
    return descriptor >= 0;
   #endif
}

juce::MemoryBlock PlainFileReader::readUpTo (size_t limit, bool& ended)
{
    ended = false;

    if (! isOpen())
        return {};

    // A negative size is raised to 0 before the cast, which would make it huge. With a limit of
    // 1000 and a size of 300, 300 bytes are read, the buffer grows to 1000, and the next read
    // returns 0: ended.
    juce::MemoryBlock bytes (juce::jmin (limit, (size_t) juce::jmax ((juce::int64) 0, stood.size)));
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

            // The size the file had when opened is a hint only: it may grow meanwhile.
            bytes.setSize (juce::jmin (limit, juce::jmax ((size_t) 4096, got * 2)));
        }

        const auto n = readSome (static_cast<char*> (bytes.getData()) + got, bytes.getSize() - got);

        if (n <= 0)
        {
            ended = n == 0;
            // Bytes read before the failure are still returned, so callers must ask couldNotRead()
            // as well.
            refused = n < 0;
            break;
        }

        got += (size_t) n;
    }

    bytes.setSize (got);
    describe();
    return bytes;
}

#if JUCE_WINDOWS

bool PlainFileReader::refusedBy (int error) const
{
    // What is missing, or a folder (which refuses a plain open), is what it is.
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != ERROR_INVALID_NAME
           && error != ERROR_DIRECTORY;
}

bool PlainFileReader::describe()
{
    BY_HANDLE_FILE_INFORMATION info {};

    if (! ::GetFileInformationByHandle (handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return false;

    const auto written = ((juce::uint64) info.ftLastWriteTime.dwHighDateTime << 32) | info.ftLastWriteTime.dwLowDateTime;
    stood.device = info.dwVolumeSerialNumber;
    stood.identity = ((juce::uint64) info.nFileIndexHigh << 32) | info.nFileIndexLow;
    stood.size = (juce::int64) (((juce::uint64) info.nFileSizeHigh << 32) | info.nFileSizeLow);
    // Windows counts from 1601, not 1970, so this value serves for comparing stamps, not as a
    // date.
    stood.modifiedNs = (juce::int64) (written * 100);   // counted in 100 ns
    return true;
}

juce::int64 PlainFileReader::readSome (char* destination, size_t count)
{
    DWORD got = 0;
    // Uncapped, a count of 4 GiB would become 0 in 32 bits, and reading nothing looks like the end
    // of the file.
    const auto wanted = (DWORD) juce::jmin (count, (size_t) (1 << 30));
    return ::ReadFile (handle, destination, wanted, &got, nullptr) ? (juce::int64) got : -1;
}

void PlainFileReader::close()
{
    if (handle != nullptr)
        ::CloseHandle (handle);

    handle = nullptr;
}

#else

bool PlainFileReader::refusedBy (int error) const
{
    // A link that leads nowhere or a loop of links is what it is: nothing to read.
    return error != ENOENT && error != ENOTDIR && error != ELOOP && error != ENAMETOOLONG;
}

bool PlainFileReader::describe()
{
    struct stat info {};

    if (::fstat (descriptor, &info) != 0 || ! S_ISREG (info.st_mode))
        return false;

    stood.device = (juce::uint64) info.st_dev;
    stood.identity = (juce::uint64) info.st_ino;
    stood.size = (juce::int64) info.st_size;
    stood.modifiedNs = (juce::int64) info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}

juce::int64 PlainFileReader::readSome (char* destination, size_t count)
{
    for (;;)
    {
        const auto n = ::read (descriptor, destination, count);

        // A signal that interrupts the read is no failure, so it is tried again.
        if (n >= 0 || errno != EINTR)
            return (juce::int64) n;
    }
}

void PlainFileReader::close()
{
    if (descriptor >= 0)
        ::close (descriptor);

    // Descriptor 0 is valid, so -1 marks closed; the destructor may then close again harmlessly.
    descriptor = -1;
}

#endif
