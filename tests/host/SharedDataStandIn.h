#pragma once

#include <filesystem>
#include <string>

/** This test program sees its own all-users data folder: its private /opt (PrivateNamespaces.h)
    holds quillarbor/zelth with this build's data files, filled before main. A real install
    is neither used nor touched. */
namespace shared_data_stand_in
{
/** True when the private /opt is in place. */
bool Active();

/** The build's own copy of a data file (e.g. "zelth.pak"), or an empty path. */
std::filesystem::path BuiltDataFile (const std::string& name);

/** True when the loaded plug-in can find its all-users data folder (the stand-in or a real one). */
bool SharedDataAvailable();
} // namespace shared_data_stand_in
