/* Loaded into a test's host process with LD_PRELOAD: makes every fsync and fdatasync of that
   process wait QUORIX_SLOW_FSYNC_MS milliseconds first, as a busy or remote disk does. Before
   each wait it appends one byte to the file QUORIX_SLOW_FSYNC_MARK (when set), so the test knows
   the process is inside a slow write. Without QUORIX_SLOW_FSYNC_MS it changes nothing. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static void waitLikeASlowDisk (void)
{
    const char* delay = getenv ("QUORIX_SLOW_FSYNC_MS");
    const char* mark = getenv ("QUORIX_SLOW_FSYNC_MARK");

    if (delay == NULL)
        return;

    if (mark != NULL)
    {
        const int out = open (mark, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);

        if (out >= 0)
        {
            (void) write (out, "s", 1);
            close (out);
        }
    }

    const long ms = atol (delay);
    struct timespec wait = { ms / 1000, (ms % 1000) * 1000000L };

    while (nanosleep (&wait, &wait) != 0)
    {
    }
}

int fsync (int fd)
{
    int (*real) (int) = (int (*) (int)) dlsym (RTLD_NEXT, "fsync");
    waitLikeASlowDisk();
    return real (fd);
}

int fdatasync (int fd)
{
    int (*real) (int) = (int (*) (int)) dlsym (RTLD_NEXT, "fdatasync");
    waitLikeASlowDisk();
    return real (fd);
}
