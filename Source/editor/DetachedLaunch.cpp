#include "editor/DetachedLaunch.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

bool launch_detached (const std::string& commandLine)
{
    // The shell puts the command in the background and exits at once; its child is then
    // adopted by the system, which reaps it when it ends.
    const std::string script = "(" + commandLine + ") </dev/null &";
    const char* const arguments[] = { "/bin/sh", "-c", script.c_str(), nullptr };

    posix_spawnattr_t attributes;
    if (posix_spawnattr_init (&attributes) != 0)
        return false;
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSID);

    pid_t shell = 0;
    const int failed = posix_spawn (&shell, arguments[0], nullptr, &attributes, const_cast<char* const*> (arguments), environ);
    posix_spawnattr_destroy (&attributes);
    if (failed != 0)
        return false;

    int status = 0;
    while (waitpid (shell, &status, 0) < 0 && errno == EINTR)
    {
    }
    return true;
}
