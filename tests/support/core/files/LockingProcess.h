#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

/** Another process holding the lock of a folder's shared files, as another host's instance
    would while its disk is slow, until it is told to let go or is destroyed. */
class LockingProcess
{
public:
    /** Returns once the other process holds the lock (holds() says whether it got it). */
    explicit LockingProcess (const juce::File& folder);
    ~LockingProcess();

    LockingProcess (const LockingProcess&) = delete;
    LockingProcess& operator= (const LockingProcess&) = delete;

    bool holds() const { return holding; }

    /** Lets go of the lock; returns once the other process has ended. */
    void letGo();

private:
    pid_t child = -1;
    int toChild = -1;
    bool holding = false;
};
