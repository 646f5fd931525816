#include "FileStoreLock.h"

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

bool& FileStoreLock::folderHeld()
{
    static bool heldByThisProcess = false;
    return heldByThisProcess;
}

double FileStoreLock::giveUpIn (int waitMs)
{
    return now() + waitMs;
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
        folderHeld() = lockAgainstOtherProcesses (folder, giveUpAtMs);
    }

    held = folderHeld();
}

FileStoreLock::~FileStoreLock()
{
    if (! inProcessLock)
        return;

    if (outermost)
    {
        unlockOtherProcesses();
        folderHeld() = false;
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

bool FileStoreLock::lockAgainstOtherProcesses (const juce::File& folder, double giveUpAtMs)
{
    // A named mutex leaves no file behind; the name stands for the folder.
    const auto key = folder.getFullPathName().toLowerCase().hashCode64();
    namedMutex = std::make_unique<juce::InterProcessLock> ("QuorixFiles-" + juce::String::toHexString (key));

    // The framework does not wait at all for a wait of 0, not even for a free mutex.
    if (namedMutex->enter (juce::jmax (1, (int) (giveUpAtMs - now()))))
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

bool FileStoreLock::lockAgainstOtherProcesses (const juce::File& folder, double giveUpAtMs)
{
    // The folder itself carries the lock, so no lock file joins the user's files. A folder that
    // cannot be made or opened cannot be written either: no waiting for that.
    if (folder.createDirectory().failed())
        return false;

    folderHandle = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (folderHandle < 0)
        return false;

    for (;;)
    {
        if (::flock (folderHandle, LOCK_EX | LOCK_NB) == 0)
            return true;

        if ((errno != EWOULDBLOCK && errno != EINTR) || now() >= giveUpAtMs)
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
