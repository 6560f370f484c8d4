// A browser stand-in for the web-page tests: writes what it was started with to a report
// file, then succeeds. Arguments: the address, the report file.
//
// The report: "address <address>", one line "fd <n> <target>" per open descriptor, the
// blocked and the ignored signals ("blocked" and "ignored", each followed by the signals'
// names), and "folder <working folder>".
#include <dirent.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

namespace
{
std::string Target (const std::string& link)
{
    char target[4096];
    const auto length = ::readlink (link.c_str(), target, sizeof (target) - 1);
    return length < 0 ? std::string ("?") : std::string (target, (size_t) length);
}

std::string SignalName (int signal)
{
    const char* name = ::sigabbrev_np (signal);
    return name != nullptr ? std::string ("SIG") + name : std::to_string (signal);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
        return 2;

    // Read before anything here opens a descriptor of its own, but the listing's.
    std::set<int> descriptors;
    if (DIR* listing = ::opendir ("/proc/self/fd"))
    {
        while (const dirent* entry = ::readdir (listing))
            if (entry->d_name[0] != '.' && std::atoi (entry->d_name) != ::dirfd (listing))
                descriptors.insert (std::atoi (entry->d_name));
        ::closedir (listing);
    }
    std::string report = "address " + std::string (argv[1]) + "\n";
    for (const int fd : descriptors)
        report += "fd " + std::to_string (fd) + " " + Target ("/proc/self/fd/" + std::to_string (fd)) + "\n";

    sigset_t blocked;
    ::sigprocmask (SIG_BLOCK, nullptr, &blocked);
    std::string blocked_line = "blocked", ignored_line = "ignored";
    for (int signal = 1; signal <= SIGRTMAX; ++signal)
    {
        if (::sigismember (&blocked, signal) == 1)
            blocked_line += " " + SignalName (signal);
        struct sigaction action {};
        if (::sigaction (signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
            ignored_line += " " + SignalName (signal);
    }
    report += blocked_line + "\n" + ignored_line + "\n";
    report += "folder " + Target ("/proc/self/cwd") + "\n";

    // Whole or not at all: the test waits for the file to appear.
    const std::string path = argv[2];
    {
        std::ofstream out (path + ".part");
        out << report;
        if (! out)
            return 1;
    }
    return std::rename ((path + ".part").c_str(), path.c_str()) == 0 ? 0 : 1;
}
