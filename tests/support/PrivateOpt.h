#pragma once

#include <sched.h>
#include <sys/mount.h>

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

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

/** A fresh temporary folder, filled by `fill` and then bound over /opt for the life of the
    object, and removed afterwards. Meant for a static object of a test program (it must be
    made before any thread starts); `active` says whether the private /opt is in place. */
struct scoped_private_opt_t
{
    explicit scoped_private_opt_t (const std::string& namePrefix,
                                   const std::function<bool (const std::filesystem::path&)>& fill = {})
    {
        std::string pattern = "/tmp/" + namePrefix + "-XXXXXX";
        if (mkdtemp (pattern.data()) == nullptr)
            return;
        folder = pattern;
        if (fill && ! fill (folder))
            return;
        active = bind_private_opt (folder);
    }

    ~scoped_private_opt_t()
    {
        if (active)
            unbind_private_opt();
        std::error_code ec;
        if (! folder.empty())
            std::filesystem::remove_all (folder, ec);
    }

    scoped_private_opt_t (const scoped_private_opt_t&) = delete;
    scoped_private_opt_t& operator= (const scoped_private_opt_t&) = delete;

    std::filesystem::path folder;
    bool active = false;
};
