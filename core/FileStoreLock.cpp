#include "FileStoreLock.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <unistd.h>
#endif

juce::CriticalSection& FileStoreLock::lockOfThisProcess()
{
    static juce::CriticalSection lock;
    return lock;
}

int& FileStoreLock::nesting()
{
    // Only ever touched while this process's lock is held.
    static int depth = 0;
    return depth;
}

FileStoreLock::FileStoreLock (const juce::File& folder)
    : processLock (lockOfThisProcess())
{
    // An inner lock of the same thread must not wait for the outer one's hold on the folder.
    if (nesting()++ == 0)
        otherProcessesHeld = lockAgainstOtherProcesses (folder);
}

FileStoreLock::~FileStoreLock()
{
    unlockOtherProcesses();
    --nesting();
}

#if JUCE_WINDOWS

bool FileStoreLock::lockAgainstOtherProcesses (const juce::File& folder)
{
    // A named mutex leaves no file behind; the name stands for the folder.
    const auto key = folder.getFullPathName().toLowerCase().hashCode64();
    namedMutex = std::make_unique<juce::InterProcessLock> ("QuorixFiles-" + juce::String::toHexString (key));

    if (namedMutex->enter (otherProcessWaitMs))
        return true;

    namedMutex.reset();
    return false;
}

void FileStoreLock::unlockOtherProcesses()
{
    if (namedMutex != nullptr)
        namedMutex->exit();

    namedMutex.reset();
}

#else

bool FileStoreLock::lockAgainstOtherProcesses (const juce::File& folder)
{
    // The folder itself carries the lock, so no lock file joins the user's files.
    folderHandle = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (folderHandle < 0)
        return false;

    const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) otherProcessWaitMs;

    for (;;)
    {
        if (::flock (folderHandle, LOCK_EX | LOCK_NB) == 0)
            return true;

        if ((errno != EWOULDBLOCK && errno != EINTR) || juce::Time::getMillisecondCounter() >= giveUpAt)
            return false;

        juce::Thread::sleep (2);
    }
}

void FileStoreLock::unlockOtherProcesses()
{
    if (folderHandle < 0)
        return;

    // Closing the handle ends the lock.
    ::close (folderHandle);
    folderHandle = -1;
}

#endif
