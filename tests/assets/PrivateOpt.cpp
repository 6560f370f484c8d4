// This test program gets its own /opt (the all-users data folder on Linux) when the system
// allows a private mount namespace (root, as in CI): the packs the tests install, remove or
// hide there are then seen by this process only, and a real installation is left alone even
// when several test programs run at once. Without it the tests fall back to the real folder
// and put back what they found (InstalledResources).
#include <sched.h>
#include <sys/mount.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
namespace fs = std::filesystem;

struct private_opt_t
{
    private_opt_t()
    {
        char pattern[] = "/tmp/zelth-assets-opt-XXXXXX";
        if (mkdtemp (pattern) == nullptr)
            return;
        folder = pattern;
        // unshare needs a program that has not started any thread yet: this runs before main.
        if (unshare (CLONE_NEWNS) != 0 || mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;
        active = mount (folder.c_str(), "/opt", nullptr, MS_BIND, nullptr) == 0;
    }

    ~private_opt_t()
    {
        if (active)
            umount2 ("/opt", MNT_DETACH);
        std::error_code ec;
        if (! folder.empty())
            fs::remove_all (folder, ec);
    }

    fs::path folder;
    bool active = false;
};

const private_opt_t private_opt;
} // namespace
