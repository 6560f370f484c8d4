#pragma once

#include <gtest/gtest.h>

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

/** Whether the loaded plug-in finds its all-users data folder (only ever the stand-in), and if
    not, why. */
::testing::AssertionResult SharedDataAvailable();
} // namespace shared_data_stand_in
