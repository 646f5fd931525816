#include "FileStoreLock.h"

#include "FileFaults.h"
#include "WindowsApi.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <unistd.h>
#endif

namespace
{
double now()
{
    return juce::Time::getMillisecondCounterHiRes();
}
}

juce::CriticalSection& FileStoreLock::lockOfThisProcess()
{
    static juce::CriticalSection lock;
    return lock;
}

int& FileStoreLock::nesting()
{
    static int depth = 0;
    return depth;
}

FileStoreLock::State& FileStoreLock::folderState()
{
    static State stateOfThisProcess = State::heldElsewhere;
    return stateOfThisProcess;
}

double FileStoreLock::giveUpIn (int waitMs)
{
    return now() + waitMs;
}

juce::File FileStoreLock::lockFileOf (const juce::File& folder)
{
    return folder.getChildFile (".quorix.lock");
}

FileStoreLock::FileStoreLock (const juce::File& folder, double giveUpAtMs)
{
    if (! enterProcessLock (giveUpAtMs))
        return;

    inProcessLock = true;

    // An inner lock of the same thread must not wait for the outer one's hold on the folder.
    if (nesting()++ == 0)
    {
        outermost = true;
        folderState() = lockAgainstOtherProcesses (folder, giveUpAtMs);
    }

    current = folderState();
}

FileStoreLock::~FileStoreLock()
{
    if (! inProcessLock)
        return;

    if (outermost)
    {
        unlockOtherProcesses();
        folderState() = State::heldElsewhere;
    }

    --nesting();
    lockOfThisProcess().exit();
}

bool FileStoreLock::enterProcessLock (double giveUpAtMs)
{
    // Another instance of this process may hold it for as long as a slow disk takes to write.
    for (;;)
    {
        if (lockOfThisProcess().tryEnter())
            return true;

        if (now() >= giveUpAtMs)
            return false;

        juce::Thread::sleep (1);
    }
}

#if JUCE_WINDOWS

FileStoreLock::State FileStoreLock::lockAgainstOtherProcesses (const juce::File& folder, double giveUpAtMs)
{
    // A named mutex leaves no file behind; the name stands for the folder (the name earlier
    // versions took through the framework's inter-process lock, so they keep each other out).
    // Only the global name keeps every session out: where it may not be made, the framework would
    // quietly take a session-local one, which is no lock at all for the other sessions.
    const auto key = folder.getFullPathName().toLowerCase().hashCode64();
    const auto name = "Global\\QuorixFiles-" + juce::String::toHexString (key);

    if (FileFaults::check (FileFaults::Call::lockFolder, folder) != FileFaults::Fault::none)
        return State::unavailable;

    namedMutex = ::CreateMutexW (nullptr, FALSE, name.toWideCharPointer());

    if (namedMutex == nullptr)
        return State::unavailable;

    const auto waitMs = (DWORD) juce::jmax (1, (int) (giveUpAtMs - now()));

    switch (::WaitForSingleObject (namedMutex, waitMs))
    {
        case WAIT_OBJECT_0:
        case WAIT_ABANDONED:   // its holder was killed; what it wrote is whole or a leftover
            return State::held;

        default:
            ::CloseHandle (namedMutex);
            namedMutex = nullptr;
            return State::heldElsewhere;
    }
}

void FileStoreLock::unlockOtherProcesses()
{
    if (namedMutex == nullptr)
        return;

    ::ReleaseMutex (namedMutex);
    ::CloseHandle (namedMutex);
    namedMutex = nullptr;
}

#else

namespace
{
int faultErrno (FileFaults::Fault fault)
{
    switch (fault)
    {
        case FileFaults::Fault::busy:        return EWOULDBLOCK;
        case FileFaults::Fault::unsupported: return EBADF;
        case FileFaults::Fault::denied:      return EACCES;
        case FileFaults::Fault::none:        break;
    }

    return 0;
}

bool isUnsupported (int error)
{
    // An NFS mount turns the lock into a byte-range lock, which wants a file open for writing.
    return error == EBADF || error == ENOLCK || error == EOPNOTSUPP || error == EINVAL;
}
}

FileStoreLock::State FileStoreLock::lockHandle (int handle, const juce::File& locked, bool isFolder, double giveUpAtMs)
{
    const auto call = isFolder ? FileFaults::Call::lockFolder : FileFaults::Call::lockFile;

    for (;;)
    {
        const int injected = faultErrno (FileFaults::check (call, locked));

        if (injected == 0 && ::flock (handle, LOCK_EX | LOCK_NB) == 0)
            return State::held;

        const int error = injected != 0 ? injected : errno;

        if (error != EWOULDBLOCK && error != EINTR)
        {
            lastLockError = error;
            return State::unavailable;
        }

        if (now() >= giveUpAtMs)
            return State::heldElsewhere;

        juce::Thread::sleep (2);
    }
}

FileStoreLock::State FileStoreLock::lockAgainstOtherProcesses (const juce::File& folder, double giveUpAtMs)
{
    // A folder that cannot be made cannot be written either.
    if (folder.createDirectory().failed())
        return State::unavailable;

    // The lock file first, always: a process whose folder lock works and one whose folder lock
    // fails (or works only on its own machine) both take it, so neither holds the lock while the
    // other does. Then the folder, where earlier versions meet.
    const auto lockFile = lockFileOf (folder);
    fileHandle = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    auto onFile = fileHandle >= 0 ? lockHandle (fileHandle, lockFile, false, giveUpAtMs) : State::unavailable;

    if (onFile == State::heldElsewhere)
    {
        unlockOtherProcesses();
        return onFile;
    }

    lastLockError = 0;
    folderHandle = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const auto onFolder = folderHandle >= 0 ? lockHandle (folderHandle, folder, true, giveUpAtMs) : State::unavailable;
    const bool folderTakesNoLock = onFolder == State::unavailable && folderHandle >= 0 && isUnsupported (lastLockError);

    if (onFolder == State::heldElsewhere)
    {
        unlockOtherProcesses();
        return onFolder;
    }

    // A network share locks no folder: the lock file alone keeps everyone there out. A folder
    // that takes no lock file (it may not be written) is held through the folder alone.
    if ((onFile == State::held && (onFolder == State::held || folderTakesNoLock))
        || (onFile == State::unavailable && onFolder == State::held))
        return State::held;

    unlockOtherProcesses();
    return State::unavailable;
}

void FileStoreLock::unlockOtherProcesses()
{
    // Closing a handle ends its lock.
    for (auto* handle : { &folderHandle, &fileHandle })
    {
        if (*handle >= 0)
            ::close (*handle);

        *handle = -1;
    }
}

#endif
