#include "PrivateNamespaces.h"

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <system_error>

namespace
{
namespace fs = std::filesystem;

bool WriteProcFile (const char* path, const std::string& text)
{
    const int fd = ::open (path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write (fd, text.data(), text.size()) == static_cast<ssize_t> (text.size());
    ::close (fd);
    return written;
}

/** Own mount and network namespaces, in a user namespace of its own when the system allows
    one (no root needed); the ids are mapped onto themselves so files keep their owners. Where
    user namespaces are switched off, root can still make the other two alone. */
bool EnterPrivateNamespaces()
{
    const auto uid = std::to_string (::geteuid());
    const auto gid = std::to_string (::getegid());
    if (::unshare (CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET) == 0)
    {
        if (! WriteProcFile ("/proc/self/setgroups", "deny") || ! WriteProcFile ("/proc/self/uid_map", uid + " " + uid + " 1\n")
            || ! WriteProcFile ("/proc/self/gid_map", gid + " " + gid + " 1\n"))
            return false;
    }
    else if (::unshare (CLONE_NEWNS | CLONE_NEWNET) != 0)
    {
        return false;
    }
    // Mounts made from here on stay in this namespace.
    return ::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

/** A new network namespace starts with its loopback interface down. */
bool BringUpLoopback()
{
    const int fd = ::socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ifreq request {};
    std::snprintf (request.ifr_name, IFNAMSIZ, "lo");
    bool up = ::ioctl (fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short> (request.ifr_flags | IFF_UP);
    up = up && ::ioctl (fd, SIOCSIFFLAGS, &request) == 0;
    ::close (fd);
    return up;
}

fs::path MakeTemporaryFolder (const char* prefix)
{
    std::string pattern = std::string ("/tmp/") + prefix + "-" + std::to_string (::getpid()) + "-XXXXXX";
    return ::mkdtemp (pattern.data()) != nullptr ? fs::path (pattern) : fs::path();
}

class PrivateNamespace
{
public:
    PrivateNamespace()
    {
        opt_folder = MakeTemporaryFolder ("zelth-opt");
        if (opt_folder.empty() || ! EnterPrivateNamespaces())
            return;
        BringUpLoopback(); // the loopback tests fail plainly without it
        opt_in_place = ::mount (opt_folder.c_str(), "/opt", nullptr, MS_BIND, nullptr) == 0;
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
