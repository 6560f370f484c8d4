#include "SharedDataStandIn.h"

#include "PrivateOpt.h"

#include <stdlib.h>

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

class StandIn
{
public:
    StandIn()
    {
        std::error_code ec;
        char pattern[] = "/tmp/zelth-opt-XXXXXX";
        if (mkdtemp (pattern) == nullptr)
            return;
        folder = pattern;
        const auto data = folder / "quillarbor" / "zelth";
        fs::create_directories (data, ec);
        for (const auto& file : DataFileList())
            if (fs::is_regular_file (file))
                fs::copy_file (file, data / file.filename(), fs::copy_options::overwrite_existing, ec);

        active = bind_private_opt (folder);
    }

    ~StandIn()
    {
        if (active)
            unbind_private_opt();
        std::error_code ec;
        if (! folder.empty())
            fs::remove_all (folder, ec);
    }

    bool active = false;

private:
    fs::path folder;
};

StandIn& Instance()
{
    static StandIn standIn;
    return standIn;
}

// Before main: unshare needs a program that has not started its threads yet.
const bool set_up_before_main = Instance().active;
} // namespace

namespace shared_data_stand_in
{
bool Active()
{
    return Instance().active;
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
    return fs::is_directory ("/opt/quillarbor/zelth");
}
} // namespace shared_data_stand_in
