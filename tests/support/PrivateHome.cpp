// Every test program starts with a home of its own: HOME, XDG_CONFIG_HOME and XDG_CACHE_HOME
// name a fresh temporary folder, set before main, so that a test without a user folder of its
// own never reads or writes the real user's settings, log file or caches. Its settings file
// turns the update check off; a test's own TempUserFolder replaces this one for its scope.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace
{
namespace fs = std::filesystem;

class PrivateHome
{
public:
    PrivateHome()
    {
        std::string pattern = "/tmp/zelth-home-" + std::to_string (::getpid()) + "-XXXXXX";
        if (::mkdtemp (pattern.data()) == nullptr)
            return;
        folder = pattern;
        const auto config = folder / ".config";
        std::error_code ec;
        fs::create_directories (config / "quillarbor" / "zelth", ec);
        std::ofstream (config / "quillarbor" / "zelth" / "zelth.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"update_check\" val=\"0\"/>\n</PROPERTIES>\n";

        // The X client library looks for its cookie in ~/.Xauthority when XAUTHORITY is unset.
        const char* home = ::getenv ("HOME");
        if (home != nullptr && ::getenv ("XAUTHORITY") == nullptr && fs::exists (fs::path (home) / ".Xauthority", ec))
            ::setenv ("XAUTHORITY", (fs::path (home) / ".Xauthority").c_str(), 1);
        ::setenv ("HOME", folder.c_str(), 1);
        ::setenv ("XDG_CONFIG_HOME", config.c_str(), 1);
        // Mesa finds the user's cache through the password database, not HOME: its shader cache
        // for the GL renderer tests would land in the real ~/.cache.
        ::setenv ("XDG_CACHE_HOME", (folder / ".cache").c_str(), 1);
    }

    ~PrivateHome()
    {
        std::error_code ec;
        if (! folder.empty())
            fs::remove_all (folder, ec);
    }

private:
    fs::path folder;
};

const PrivateHome private_home;
} // namespace
