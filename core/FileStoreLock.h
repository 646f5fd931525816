#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Keeps the read-change-write of one folder's shared files in one piece while it lives.

    Every instance of the plug-in in this process waits for the others (one lock for the whole
    process: two names may lead to one file), and other processes that use the same folder are
    held off too: an advisory lock on the folder itself where the system has one, a named mutex
    on Windows. Another process that keeps the folder locked for long is waited for a little
    while only; after that the work goes ahead, with the atomic rename as the last guard.

    Taken on the message thread and on the thread that destroys an instance, never on the audio
    thread. */
class FileStoreLock
{
public:
    explicit FileStoreLock (const juce::File& folder);
    ~FileStoreLock();

    FileStoreLock (const FileStoreLock&) = delete;
    FileStoreLock& operator= (const FileStoreLock&) = delete;

    /** Whether this lock holds other processes off (false when the folder does not exist yet,
        when the wait for another process ran out, or inside another FileStoreLock of this
        thread, which holds them off already). */
    bool holdsOtherProcesses() const { return otherProcessesHeld; }

    /** How long another process's lock is waited for before going ahead without it. */
    static constexpr int otherProcessWaitMs = 2000;

private:
    bool lockAgainstOtherProcesses (const juce::File& folder);
    void unlockOtherProcesses();

    const juce::ScopedLock processLock;
    bool otherProcessesHeld = false;
   #if JUCE_WINDOWS
    std::unique_ptr<juce::InterProcessLock> namedMutex;
   #else
    int folderHandle = -1;
   #endif

    static juce::CriticalSection& lockOfThisProcess();
    static int& nesting();
};
