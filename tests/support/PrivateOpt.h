#pragma once

#include <sched.h>
#include <sys/mount.h>

#include <filesystem>

/** Gives this process its own /opt (the all-users data folder on Linux): `folder` is bound
    over /opt in a private mount namespace, so nothing outside the process sees what the tests
    put there, and a real installation is neither used nor touched. Needs the right to make a
    mount namespace (root, as in CI) and a process that has not started any thread yet: call it
    before main. Returns whether the private /opt is in place. */
inline bool bind_private_opt (const std::filesystem::path& folder)
{
    if (unshare (CLONE_NEWNS) != 0 || mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    return mount (folder.c_str(), "/opt", nullptr, MS_BIND, nullptr) == 0;
}

/** Undoes bind_private_opt at exit. */
inline void unbind_private_opt()
{
    umount2 ("/opt", MNT_DETACH);
}
