#include "SharedDataStandIn.h"

#include "PrivateNamespaces.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <system_error>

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

/** Fills the private /opt with this build's data files. */
bool FillPrivateOpt()
{
    if (! private_namespaces::OptInPlace())
        return false;
    std::error_code ec;
    const fs::path data ("/opt/quillarbor/zelth");
    fs::create_directories (data, ec);
    for (const auto& file : DataFileList())
        if (fs::is_regular_file (file))
            fs::copy_file (file, data / file.filename(), fs::copy_options::overwrite_existing, ec);
    return true;
}

const bool filled_before_main = FillPrivateOpt();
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

bool SharedDataAvailable()
{
    // Only ever the stand-in: a real installation is not the tests' to use.
    return Active() && fs::is_directory ("/opt/quillarbor/zelth");
}
} // namespace shared_data_stand_in
