// A stand-in for a system that refuses the test programs' namespaces, loaded into a test program
// with LD_PRELOAD. ZELTH_REFUSE names the step it refuses, with EPERM as the kernel does:
//   unshare   every unshare() (user namespaces switched off, and the program is not root)
//   uid_map   writing /proc/self/uid_map (a user namespace is made but its id map refused, as
//             under the AppArmor restriction of recent Ubuntu releases)
//   loopback  bringing a network interface up (a network namespace whose loopback stays down)
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

static int refused (const char* step)
{
    const char* refuse = getenv ("ZELTH_REFUSE");
    return refuse != NULL && strcmp (refuse, step) == 0;
}

static int refused_path (const char* path)
{
    return refused ("uid_map") && path != NULL && strcmp (path, "/proc/self/uid_map") == 0;
}

int unshare (int flags)
{
    if (refused ("unshare"))
    {
        errno = EPERM;
        return -1;
    }
    int (*next) (int) = (int (*) (int)) dlsym (RTLD_NEXT, "unshare");
    return next (flags);
}

int open (const char* path, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & (O_CREAT | O_TMPFILE)) != 0)
    {
        va_list arguments;
        va_start (arguments, flags);
        mode = va_arg (arguments, mode_t);
        va_end (arguments);
    }
    if (refused_path (path))
    {
        errno = EPERM;
        return -1;
    }
    int (*next) (const char*, int, ...) = (int (*) (const char*, int, ...)) dlsym (RTLD_NEXT, "open");
    return next (path, flags, mode);
}

// The same function on 64-bit systems, under the name callers built with large-file support use.
int open64 (const char* path, int flags, ...) __attribute__ ((alias ("open")));

int ioctl (int fd, unsigned long request, ...)
{
    va_list arguments;
    va_start (arguments, request);
    void* argument = va_arg (arguments, void*);
    va_end (arguments);
    if (request == SIOCSIFFLAGS && refused ("loopback"))
    {
        errno = EPERM;
        return -1;
    }
    int (*next) (int, unsigned long, ...) = (int (*) (int, unsigned long, ...)) dlsym (RTLD_NEXT, "ioctl");
    return next (fd, request, argument);
}
