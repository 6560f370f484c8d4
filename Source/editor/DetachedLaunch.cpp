#include "editor/DetachedLaunch.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
/** How the program starts: with nothing of the host's but the environment. A browser that
    lives on would otherwise keep the host's device, lock file or socket open after the host
    closed it or quit, hold the host's output pipe open for whoever reads it to its end, and
    keep the host's folder (a drive the user wants to unmount) busy. */
class BareStart
{
public:
    BareStart()
    {
        valid = posix_spawn_file_actions_init (&actions) == 0;
        if (! valid)
            return;
        valid = posix_spawnattr_init (&attributes) == 0;
        if (! valid)
        {
            posix_spawn_file_actions_destroy (&actions);
            return;
        }

        valid = posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0
                && posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) == 0
                && posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO) == 0
                && posix_spawn_file_actions_addclosefrom_np (&actions, STDERR_FILENO + 1) == 0
                && posix_spawn_file_actions_addchdir_np (&actions, "/") == 0;

        // The host's blocked and ignored signals would otherwise carry over through exec: a
        // browser that ignores SIGTERM or never gets SIGCHLD misbehaves.
        sigset_t none, all;
        sigemptyset (&none);
        sigfillset (&all);
        valid = valid && posix_spawnattr_setsigmask (&attributes, &none) == 0
                && posix_spawnattr_setsigdefault (&attributes, &all) == 0
                && posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    }

    ~BareStart()
    {
        posix_spawnattr_destroy (&attributes);
        posix_spawn_file_actions_destroy (&actions);
    }

    BareStart (const BareStart&) = delete;
    BareStart& operator= (const BareStart&) = delete;

    /** Starts the program and returns its process id, or 0. */
    pid_t Spawn (const char* const arguments[])
    {
        pid_t started = 0;
        if (! valid || posix_spawn (&started, arguments[0], &actions, &attributes, const_cast<char* const*> (arguments), environ) != 0)
            return 0;
        return started;
    }

private:
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    bool valid = false;
};
} // namespace

bool launch_detached (const std::string& commandLine)
{
    // setsid forks the shell into a session of its own and exits at once: the shell is then
    // adopted by the system, which reaps it when it ends. (Not the shell's own "&": that
    // starts the command with SIGINT and SIGQUIT ignored.)
    const char* const arguments[] = { "/usr/bin/setsid", "--fork", "/bin/sh", "-c", commandLine.c_str(), nullptr };

    BareStart start;
    const pid_t starter = start.Spawn (arguments);
    if (starter == 0)
        return false;

    int status = 0;
    while (waitpid (starter, &status, 0) < 0 && errno == EINTR)
    {
    }
    return true;
}
