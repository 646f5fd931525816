#pragma once

#include <juce_core/juce_core.h>

/** The one bounded wait that closing instances of this process share for the folder's lock.

    A host closing a project destroys its instances one after another, each under the host's
    message-thread lock: while another process holds the folder's lock, a wait of its own for
    each would stall the host once per instance. So the first close of a run of closes opens a
    window of `FileStoreLock::closingWaitMs`; every close that starts before the run has been
    quiet for `quietMs` waits only until that window's end (a close after it tries once), and
    what it cannot write waits beside the files (EntryFileStore::writeAtClose). A close that finds
    the lock free merely tries once more quickly within a run.

    Process-wide (shared()); any thread that destroys an instance. Times are in milliseconds on
    juce::Time::getMillisecondCounterHiRes. */
class ClosingDeadline
{
public:
    explicit ClosingDeadline (int waitMs);

    /** When a close starting at `nowMs` gives up waiting. */
    double giveUpAt (double nowMs);

    /** A close ended at `nowMs`. */
    void closed (double nowMs);

    /** The deadline every closing instance of this process shares. */
    static ClosingDeadline& shared();

    /** Closes this far apart (from the end of one to the start of the next) belong to one run. */
    static constexpr double quietMs = 2000.0;

private:
    juce::CriticalSection lock;
    int wait;
    double windowEnd = 0.0;
    double lastClosed = -1.0e12;
};
