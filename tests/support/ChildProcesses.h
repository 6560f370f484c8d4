#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

/** The processes whose parent is this one, zombies included, as "pid (name) state": a host
    must find none left behind by the plug-in. */
inline std::vector<std::string> ChildProcesses()
{
    std::vector<std::string> children;
    const auto self = std::to_string (::getpid());
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator ("/proc", ec))
    {
        std::ifstream stat (entry.path() / "stat");
        std::string line;
        if (! std::getline (stat, line))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks, so read on after its last ')'.
        const auto name_end = line.rfind (')');
        if (name_end == std::string::npos)
            continue;
        std::istringstream rest (line.substr (name_end + 1));
        std::string state, parent;
        rest >> state >> parent;
        if (parent == self)
            children.push_back (line.substr (0, name_end + 1) + " " + state);
    }
    return children;
}
