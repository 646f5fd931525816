#pragma once

#include <juce_core/juce_core.h>


/** Keeps the read-change-write of one folder's shared files in one piece while it is held.

    Every instance of the plug-in in this process is held off (one lock for the whole process: two
    names may lead to one file), and so are other processes that use the same folder: an advisory
    lock on the folder itself where the system has one, a named mutex on Windows. A network share
    that locks no folder opened for reading (NFS) is locked through the lock file ".quorix.lock"
    in the folder, opened for writing; a Windows host that may not make the global mutex (a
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

    /** The lock file used where the folder itself cannot be locked. */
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
    State lockHandle (const juce::File& locked, bool isFolder, double giveUpAtMs);
    int lockedHandle = -1;
    int lastLockError = 0;
   #endif

    static juce::CriticalSection& lockOfThisProcess();
    /** Only ever touched while this process's lock is held. */
    static int& nesting();
    static State& folderState();
};
