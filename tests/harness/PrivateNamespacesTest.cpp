// What every test program is promised before its first test (tests/support/PrivateNamespaces.h):
// all of its own namespaces, or, where the system refuses them, a failure that names the cause.
#include "PrivateNamespaces.h"

#include <gtest/gtest.h>

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace
{
/** The network interfaces this process sees, and whether each is up. */
std::map<std::string, bool> Interfaces()
{
    std::map<std::string, bool> interfaces;
    const int fd = ::socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    auto* names = ::if_nameindex();
    for (auto* name = names; name != nullptr && name->if_name != nullptr; ++name)
    {
        ifreq request {};
        std::snprintf (request.ifr_name, IFNAMSIZ, "%s", name->if_name);
        interfaces[name->if_name] = fd >= 0 && ::ioctl (fd, SIOCGIFFLAGS, &request) == 0 && (request.ifr_flags & IFF_UP) != 0;
    }
    if (names != nullptr)
        ::if_freenameindex (names);
    if (fd >= 0)
        ::close (fd);
    return interfaces;
}

TEST (PrivateNamespaces, TheProgramHasAnEmptyOptOfItsOwnAndLoopbackAsItsOnlyNetwork)
{
    ASSERT_TRUE (private_namespaces::OptInPlace()) << private_namespaces::Failure();
    EXPECT_EQ (private_namespaces::Failure(), "");
    EXPECT_EQ (Interfaces(), (std::map<std::string, bool> { { "lo", true } }));

    // This program installs no data files. Its /opt takes files, for a normal user as well.
    const std::filesystem::path opt ("/opt");
    EXPECT_TRUE (std::filesystem::is_empty (opt));
    const auto probe = opt / "written-by-test";
    EXPECT_TRUE (std::ofstream (probe) << "x");
    std::error_code ec;
    EXPECT_TRUE (std::filesystem::remove (probe, ec)) << ec.message();
}
} // namespace
