/* Loaded into a test's host process with LD_PRELOAD: every flock on a folder fails with EBADF,
   as on an NFS mount, where the lock becomes a byte-range lock that wants a file opened for
   writing. Locks on plain files pass through. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <sys/file.h>
#include <sys/stat.h>

int flock (int fd, int operation)
{
    struct stat info;

    if (fstat (fd, &info) == 0 && S_ISDIR (info.st_mode))
    {
        errno = EBADF;
        return -1;
    }

    int (*real) (int, int) = (int (*) (int, int)) dlsym (RTLD_NEXT, "flock");
    return real (fd, operation);
}
