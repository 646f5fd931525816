#include "LockingProcess.h"

#include "core/files/FileStoreLock.h"

#include <sys/wait.h>
#include <unistd.h>

LockingProcess::LockingProcess (const juce::File& folder)
{
    int toParentPipe[2];
    int toChildPipe[2];

    if (::pipe (toParentPipe) != 0 || ::pipe (toChildPipe) != 0)
        return;

    child = ::fork();

    if (child == 0)
    {
        // Its own copy of the parent's end would keep the pipe open after the parent lets go.
        ::close (toChildPipe[1]);
        ::close (toParentPipe[0]);

        {
            const FileStoreLock lock (folder, FileStoreLock::giveUpIn (10000));
            char c = lock.isHeld() ? 'y' : 'n';
            (void) ::write (toParentPipe[1], &c, 1);
            (void) ::read (toChildPipe[0], &c, 1);   // until the parent lets go or is gone
        }

        ::_exit (0);
    }

    ::close (toParentPipe[1]);
    ::close (toChildPipe[0]);
    toChild = toChildPipe[1];
    char held = 0;
    holding = child > 0 && ::read (toParentPipe[0], &held, 1) == 1 && held == 'y';
    ::close (toParentPipe[0]);
}

LockingProcess::~LockingProcess()
{
    letGo();
}

void LockingProcess::letGo()
{
    if (toChild >= 0)
        ::close (toChild);

    toChild = -1;

    if (child > 0)
    {
        int status = 0;
        ::waitpid (child, &status, 0);
    }

    child = -1;
    holding = false;
}
