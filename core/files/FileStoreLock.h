#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Keeps the read-change-write of one folder's shared files in one piece while it is held.

    Every instance of the plug-in in this process is held off (one lock for the whole process: two
    names may lead to one file), and so are other processes that use the same folder: an advisory
    lock on the folder itself where the system has one, a named mutex on Windows. The lock is
    only ever tried until a given time: whoever does not get it writes nothing to the shared
    files (their changes wait, see EntryFileStore). The folder is made when it is missing.

    Taken on the message thread and on the thread that destroys an instance, never on the audio
    thread. */
class FileStoreLock
{
public:
    /** Tries until `giveUpAtMs` (on juce::Time::getMillisecondCounterHiRes) has come, at least
        once. Inside a lock this thread already holds it is held exactly when that one is. */
    FileStoreLock (const juce::File& folder, double giveUpAtMs);
    ~FileStoreLock();

    FileStoreLock (const FileStoreLock&) = delete;
    FileStoreLock& operator= (const FileStoreLock&) = delete;

    /** Whether this process may write the folder's shared files now: no other thread of it and no
        other process holds the lock. */
    bool isHeld() const { return held; }

    /** The time `waitMs` from now, for the constructor. */
    static double giveUpIn (int waitMs);

    /** What start-up and the timer wait at most: a lock held elsewhere never stalls them. */
    static constexpr int briefWaitMs = 20;
    /** What closing waits at most, for both files together. */
    static constexpr int closingWaitMs = 1000;

private:
    bool enterProcessLock (double giveUpAtMs);
    bool lockAgainstOtherProcesses (const juce::File& folder, double giveUpAtMs);
    void unlockOtherProcesses();

    bool inProcessLock = false;
    bool outermost = false;
    bool held = false;
   #if JUCE_WINDOWS
    std::unique_ptr<juce::InterProcessLock> namedMutex;
   #else
    int folderHandle = -1;
   #endif

    static juce::CriticalSection& lockOfThisProcess();
    /** Only ever touched while this process's lock is held. */
    static int& nesting();
    static bool& folderHeld();
};
