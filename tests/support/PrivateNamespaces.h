#pragma once

#include <filesystem>
#include <string>
#include <vector>

/** Every test program runs in namespaces of its own, entered before main while it still has
    one thread: a user namespace (which a normal user may make, so the same tests run for root
    and for a normal user; the ids stay as they are), a mount namespace whose /opt (the
    all-users data folder on Linux) is a fresh empty temporary folder, and a network namespace
    with loopback only. So nothing outside the process sees what the tests put into /opt, a
    real installation is neither used nor touched, and no test can reach beyond the machine.

    Where the system refuses them, the program says so once at its start; namespaces made only
    halfway (no id map, loopback down) are never entered. */
namespace private_namespaces
{
/** True when this process runs in all of its own namespaces: its /opt is its own, loopback is up. */
bool OptInPlace();

/** Empty when they are in place; else what failed while they were made (the calls and the
    system's reasons) and what to enable: the message of every test that needs them. */
const std::string& Failure();

/** Copies files into the private /opt's quillarbor/zelth, the plug-in's all-users data
    folder, as an installation would. True when the private /opt is in place and every file
    got there. */
bool InstallDataFiles (const std::vector<std::filesystem::path>& files);

/** A folder that looks writable but takes no new entries (a file system with no inode
    left), made in the private namespace; empty when it could not be made. */
std::filesystem::path FolderRefusingNewEntries();
} // namespace private_namespaces
