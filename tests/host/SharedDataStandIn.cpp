#include "SharedDataStandIn.h"

#include "PrivateNamespaces.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

/** The build's data files, separated by '|'. */
std::string DataFiles()
{
#ifdef ZELTH_DATA_FILES
    return ZELTH_DATA_FILES;
#else
    return {};
#endif
}

std::vector<fs::path> DataFileList()
{
    std::vector<fs::path> list;
    const auto files = DataFiles();
    for (size_t start = 0; start < files.size();)
    {
        auto end = files.find ('|', start);
        if (end == std::string::npos)
            end = files.size();
        if (end > start)
            list.emplace_back (files.substr (start, end - start));
        start = end + 1;
    }
    return list;
}

// Before main, so that every test finds them.
const bool filled_before_main = private_namespaces::InstallDataFiles (DataFileList());
} // namespace

namespace shared_data_stand_in
{
bool Active()
{
    return filled_before_main;
}

std::filesystem::path BuiltDataFile (const std::string& name)
{
    for (const auto& file : DataFileList())
        if (file.filename() == name)
            return file;
    return {};
}

::testing::AssertionResult SharedDataAvailable()
{
    // Only ever the stand-in: a real installation is not the tests' to use.
    if (! private_namespaces::OptInPlace())
        return ::testing::AssertionFailure() << private_namespaces::Failure();
    if (! Active() || ! fs::is_directory ("/opt/quillarbor/zelth"))
        return ::testing::AssertionFailure() << "the build's data files could not be copied into the private /opt";
    return ::testing::AssertionSuccess();
}
} // namespace shared_data_stand_in
