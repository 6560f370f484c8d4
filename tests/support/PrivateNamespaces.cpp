#include "PrivateNamespaces.h"

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <system_error>

namespace
{
namespace fs = std::filesystem;

/** "call: the system's reason". */
std::string Failed (const std::string& call, int error)
{
    return call + ": " + std::strerror (error);
}

std::string WriteProcFile (const char* path, const std::string& text)
{
    const int fd = ::open (path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return Failed (std::string ("writing ") + path, errno);
    const auto written = ::write (fd, text.data(), text.size());
    const int error = written < 0 ? errno : EIO;
    ::close (fd);
    return written == static_cast<ssize_t> (text.size()) ? std::string() : Failed (std::string ("writing ") + path, error);
}

/** A new network namespace starts with its loopback interface down. */
std::string BringUpLoopback()
{
    const int fd = ::socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Failed ("socket(AF_INET) to bring up loopback", errno);
    ifreq request {};
    std::snprintf (request.ifr_name, IFNAMSIZ, "lo");
    std::string failure;
    if (::ioctl (fd, SIOCGIFFLAGS, &request) != 0)
        failure = Failed ("ioctl(SIOCGIFFLAGS, \"lo\")", errno);
    request.ifr_flags = static_cast<short> (request.ifr_flags | IFF_UP);
    if (failure.empty() && ::ioctl (fd, SIOCSIFFLAGS, &request) != 0)
        failure = Failed ("ioctl(SIOCSIFFLAGS, \"lo\" up)", errno);
    ::close (fd);
    return failure;
}

/** Own mount and network namespaces, either in a user namespace of their own (no root needed;
    the ids are mapped onto themselves so files keep their owners) or, where user namespaces are
    switched off, made by root alone. Then mounts made from here on stay in this namespace,
    loopback is up and /opt is `opt_folder`. What failed, or nothing. */
std::string Enter (const fs::path& opt_folder, bool user_namespace)
{
    if (user_namespace)
    {
        const auto uid = std::to_string (::geteuid());
        const auto gid = std::to_string (::getegid());
        if (::unshare (CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET) != 0)
            return Failed ("unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET)", errno);
        for (const auto& [path, text] : { std::pair<const char*, std::string> { "/proc/self/setgroups", "deny" },
                                          { "/proc/self/uid_map", uid + " " + uid + " 1\n" },
                                          { "/proc/self/gid_map", gid + " " + gid + " 1\n" } })
            if (auto failure = WriteProcFile (path, text); ! failure.empty())
                return failure;
    }
    else if (::unshare (CLONE_NEWNS | CLONE_NEWNET) != 0)
    {
        return Failed ("unshare(CLONE_NEWNS | CLONE_NEWNET)", errno);
    }
    if (::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return Failed ("mount(\"/\", MS_REC | MS_PRIVATE)", errno);
    if (auto failure = BringUpLoopback(); ! failure.empty())
        return failure;
    if (::mount (opt_folder.c_str(), "/opt", nullptr, MS_BIND, nullptr) != 0)
        return Failed ("mount(\"" + opt_folder.string() + "\", \"/opt\", MS_BIND)", errno);
    return {};
}

struct attempt_t
{
    std::string failure;   // empty when this process is in the namespaces
    bool half_made = false; // failed here after the same steps had worked in the trial
};

/** Takes the steps in a child process first and only then in this one: there is no way back out
    of a namespace, so steps that fail halfway must never leave the test program in namespaces
    without loopback, say, or without mapped ids. */
attempt_t TriedFirstInAChild (const std::function<std::string()>& steps)
{
    int channel[2];
    if (::pipe2 (channel, O_CLOEXEC) != 0)
        return { Failed ("pipe2", errno) };
    const pid_t child = ::fork();
    if (child < 0)
    {
        const int error = errno;
        ::close (channel[0]);
        ::close (channel[1]);
        return { Failed ("fork", error) };
    }
    if (child == 0)
    {
        ::close (channel[0]);
        const auto failure = steps();
        [[maybe_unused]] const auto written = ::write (channel[1], failure.data(), failure.size());
        ::_exit (failure.empty() ? 0 : 1);
    }
    ::close (channel[1]);
    std::string failure;
    char buffer[256];
    for (ssize_t got; (got = ::read (channel[0], buffer, sizeof (buffer))) != 0;)
        if (got > 0)
            failure.append (buffer, static_cast<size_t> (got));
        else if (errno != EINTR)
            break;
    ::close (channel[0]);
    int status = 0;
    while (::waitpid (child, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return { failure.empty() ? std::string ("the trial in a child process ended abnormally") : failure };
    if (auto here = steps(); ! here.empty())
        return { here + " (in the test program itself, after the same steps had worked in a child process)", true };
    return {};
}

fs::path MakeTemporaryFolder (const char* prefix)
{
    std::string pattern = std::string ("/tmp/") + prefix + "-" + std::to_string (::getpid()) + "-XXXXXX";
    return ::mkdtemp (pattern.data()) != nullptr ? fs::path (pattern) : fs::path();
}

std::string Explained (const std::string& failures)
{
    return "This test program could not make the namespaces it runs in (a user namespace holding a mount namespace "
           "with a private, empty /opt and a network namespace with loopback only):\n"
           + failures
           + "Let normal users make user namespaces (sysctl kernel.unprivileged_userns_clone=1 where the kernel has it, "
             "user.max_user_namespaces above 0, and on Ubuntu 23.10 or later kernel.apparmor_restrict_unprivileged_userns=0 "
             "or an AppArmor profile that allows them), or run the tests as root, which needs no user namespace. A step "
             "refused inside namespaces already made (a mount, loopback) points at a security policy of this machine or "
             "container (AppArmor, SELinux, seccomp). The tests that need these namespaces fail; the others run.";
}

class PrivateNamespace
{
public:
    PrivateNamespace()
    {
        opt_folder = MakeTemporaryFolder ("zelth-opt");
        if (opt_folder.empty())
        {
            failure = Explained ("  " + Failed ("mkdtemp(\"/tmp/zelth-opt-…\")", errno) + "\n");
        }
        else if (const auto with_user = TriedFirstInAChild ([this] { return Enter (opt_folder, true); }); with_user.failure.empty())
        {
            opt_in_place = true;
        }
        else if (with_user.half_made)
        {
            failure = Explained ("  " + with_user.failure + "\n");
        }
        else if (const auto root_alone = TriedFirstInAChild ([this] { return Enter (opt_folder, false); }); root_alone.failure.empty())
        {
            opt_in_place = true;
        }
        else
        {
            failure = Explained ("  " + with_user.failure + "\n  and without a user namespace (root only): " + root_alone.failure + "\n");
        }
        // Once, at the start of the program: the one cause of every test that needs them failing.
        if (! failure.empty())
            std::fprintf (stderr, "%s\n", failure.c_str());
    }

    ~PrivateNamespace()
    {
        std::error_code ec;
        if (! refusing_folder.empty())
        {
            ::umount2 (refusing_folder.c_str(), MNT_DETACH);
            fs::remove (refusing_folder, ec);
        }
        if (opt_in_place)
            ::umount2 ("/opt", MNT_DETACH);
        if (! opt_folder.empty())
            fs::remove_all (opt_folder, ec);
    }

    fs::path RefusingFolder()
    {
        if (! opt_in_place || ! refusing_folder.empty())
            return refusing_folder;
        auto folder = MakeTemporaryFolder ("zelth-full");
        if (folder.empty())
            return {};
        // Its root takes the one inode there is.
        if (::mount ("zelth-full", folder.c_str(), "tmpfs", 0, "nr_inodes=1,size=4k") != 0)
        {
            std::error_code ec;
            fs::remove (folder, ec);
            return {};
        }
        refusing_folder = folder;
        return refusing_folder;
    }

    bool opt_in_place = false;
    std::string failure;

private:
    fs::path opt_folder;
    fs::path refusing_folder;
};

PrivateNamespace& Instance()
{
    static PrivateNamespace instance;
    return instance;
}

// Before main: a user namespace can only be entered while the process has one thread.
const bool made_before_main = Instance().opt_in_place;
} // namespace

namespace private_namespaces
{
bool OptInPlace()
{
    return Instance().opt_in_place;
}

const std::string& Failure()
{
    return Instance().failure;
}

bool InstallDataFiles (const std::vector<std::filesystem::path>& files)
{
    if (! OptInPlace())
        return false;
    std::error_code ec;
    const fs::path data ("/opt/quillarbor/zelth");
    fs::create_directories (data, ec);
    bool all = true;
    for (const auto& file : files)
        all = fs::copy_file (file, data / file.filename(), fs::copy_options::overwrite_existing, ec) && all;
    return all;
}

std::filesystem::path FolderRefusingNewEntries()
{
    return Instance().RefusingFolder();
}
} // namespace private_namespaces
