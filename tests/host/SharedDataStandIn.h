#pragma once

#include <filesystem>
#include <string>

/** This test program sees its own all-users data folder: when the system allows a private
    mount namespace, /opt is replaced, for this process only, by a temporary folder holding
    quillarbor/zelth with this build's data files. A real install is then neither used nor
    touched. Set up before main, while the program still has one thread. */
namespace shared_data_stand_in
{
/** True when the private /opt is in place. */
bool Active();

/** The build's own copy of a data file (e.g. "zelth.pak"), or an empty path. */
std::filesystem::path BuiltDataFile (const std::string& name);

/** True when the loaded plug-in can find its all-users data folder (the stand-in or a real one). */
bool SharedDataAvailable();
} // namespace shared_data_stand_in
