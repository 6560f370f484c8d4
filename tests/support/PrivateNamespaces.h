#pragma once

#include <filesystem>
#include <vector>

/** Every test program runs in namespaces of its own, entered before main while it still has
    one thread: a user namespace (which a normal user may make, so the same tests run for root
    and for a normal user; the ids stay as they are), a mount namespace whose /opt (the
    all-users data folder on Linux) is a fresh empty temporary folder, and a network namespace
    with loopback only. So nothing outside the process sees what the tests put into /opt, a
    real installation is neither used nor touched, and no test can reach beyond the machine. */
namespace private_namespaces
{
/** True when this process's /opt is its own. */
bool OptInPlace();

/** Copies files into the private /opt's quillarbor/zelth, the plug-in's all-users data
    folder, as an installation would. True when the private /opt is in place and every file
    got there. */
bool InstallDataFiles (const std::vector<std::filesystem::path>& files);

/** A folder that looks writable but takes no new entries (a file system with no inode
    left), made in the private namespace; empty when it could not be made. */
std::filesystem::path FolderRefusingNewEntries();
} // namespace private_namespaces
