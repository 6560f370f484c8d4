#pragma once

#include <string>
#include <vector>

/** Every dlopen call of this process, the loaded plug-in module's included: the program's own
    dlopen (LibraryLoads.cpp, exported to the modules it loads) notes each call and forwards
    it to the system's. */
namespace library_loads
{
struct call_t
{
    std::string file;   ///< the name asked for (empty for the program itself)
    int mode = 0;       ///< the RTLD_ flags
    bool on_main_thread = false;
    std::string caller; ///< the file of the object that made the call
};

/** The calls so far, oldest first. */
std::vector<call_t> Calls();
} // namespace library_loads
