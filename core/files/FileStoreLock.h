#pragma once

#include <juce_core/juce_core.h>


/** Keeps the read-change-write of one folder's shared files in one piece while it is held.

    Every instance of the plug-in in this process is held off (one lock for the whole process: two
    names may lead to one file), and so are other processes that use the same folder: on Windows
    a named mutex; elsewhere an advisory lock on the lock file ".quorix.lock" in the folder,
    opened for writing, and then one on the folder itself. Every process takes both, in that
    order, so that processes which disagree about the folder's lock (a network share that locks
    no folder opened for reading, NFS, seen from two machines with different lock options) still
    meet at the lock file, and earlier versions, which lock only the folder, meet at the folder.
    A share that locks no folder is held through the lock file alone, a folder that takes no lock
    file through the folder alone. A Windows host that may not make the global mutex (a
    sandbox) gets no lock at all, as a session-local one would keep no other session out. The
    lock is only ever tried until a given time: whoever does not get it writes nothing to the
    shared files (their changes wait, see EntryFileStore). The folder is made when it is missing.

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

    enum class State
    {
        held,            // this process may write the folder's shared files now
        heldElsewhere,   // another thread or process holds it: later
        unavailable      // no lock can be had in this folder at all: writing it is not safe
    };

    /** Whether this process may write the folder's shared files now: no other thread of it and no
        other process holds the lock. */
    bool isHeld() const { return current == State::held; }
    State state() const { return current; }

    /** The lock file every process takes before the folder. */
    static juce::File lockFileOf (const juce::File& folder);

    /** The time `waitMs` from now, for the constructor. */
    static double giveUpIn (int waitMs);

    /** What start-up and the timer wait at most: a lock held elsewhere never stalls them. */
    static constexpr int briefWaitMs = 20;
    /** What closing waits at most, for both files together. */
    static constexpr int closingWaitMs = 1000;

private:
    bool enterProcessLock (double giveUpAtMs);
    State lockAgainstOtherProcesses (const juce::File& folder, double giveUpAtMs);
    void unlockOtherProcesses();

    bool inProcessLock = false;
    bool outermost = false;
    State current = State::heldElsewhere;
   #if JUCE_WINDOWS
    void* namedMutex = nullptr;
   #else
    State lockHandle (int handle, const juce::File& locked, bool isFolder, double giveUpAtMs);
    int fileHandle = -1;
    int folderHandle = -1;
    int lastLockError = 0;
   #endif

    static juce::CriticalSection& lockOfThisProcess();
    /** Only ever touched while this process's lock is held. */
    static int& nesting();
    static State& folderState();
};
