#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

/** The processes whose parent is this one, zombies included, as "pid (name) state": a host
    must find none left behind by the plug-in. Throws (failing the test) when /proc cannot be
    listed or does not show this process: none found must mean none there. */
inline std::vector<std::string> ChildProcesses()
{
    std::vector<std::string> children;
    const auto self = std::to_string (::getpid());
    bool self_seen = false;
    std::error_code ec;
    std::filesystem::directory_iterator entry ("/proc", ec);
    for (; ! ec && entry != std::filesystem::directory_iterator(); entry.increment (ec))
    {
        std::ifstream stat (entry->path() / "stat");
        std::string line;
        if (! std::getline (stat, line))
            continue; // not a process, or one that has just gone
        // "pid (name) state ppid ...": the name may hold blanks, so read on after its last ')'.
        const auto name_end = line.rfind (')');
        if (name_end == std::string::npos)
            continue;
        self_seen = self_seen || line.rfind (self + " (", 0) == 0;
        std::istringstream rest (line.substr (name_end + 1));
        std::string state, parent;
        rest >> state >> parent;
        if (parent == self)
            children.push_back (line.substr (0, name_end + 1) + " " + state);
    }
    if (ec)
        throw std::runtime_error ("cannot list the processes in /proc: " + ec.message());
    if (! self_seen)
        throw std::runtime_error ("cannot list the processes: /proc does not show this one (" + self + ")");
    return children;
}
