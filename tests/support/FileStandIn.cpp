#include "FileStandIn.h"

#include "PrivateNamespaces.h"

#include <sys/mount.h>

FileStandIn::FileStandIn (const std::filesystem::path& stand_in, const std::filesystem::path& target_file)
    : target (target_file)
{
    // Never on the real system: only where this program's mounts are its own.
    in_place = private_namespaces::OptInPlace() && ::mount (stand_in.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

FileStandIn::~FileStandIn()
{
    if (in_place)
        ::umount2 (target.c_str(), MNT_DETACH);
}
