// This test program gets its own /opt (the all-users data folder on Linux) when the system
// allows a private mount namespace (root, as in CI): the packs the tests install, remove or
// hide there are then seen by this process only, and a real installation is left alone even
// when several test programs run at once. Without it the tests fall back to the real folder
// and put back what they found (InstalledResources).
#include "PrivateOpt.h"

#include <stdlib.h>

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
        // This runs before main, while the program still has one thread.
        active = bind_private_opt (folder);
    }

    ~private_opt_t()
    {
        if (active)
            unbind_private_opt();
        std::error_code ec;
        if (! folder.empty())
            fs::remove_all (folder, ec);
    }

    fs::path folder;
    bool active = false;
};

const private_opt_t private_opt;
} // namespace
