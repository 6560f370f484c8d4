#include "SharedData.h"

#include "PrivateOpt.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

namespace
{
namespace fs = std::filesystem;

/** The pack the build draws, next to the test programs. */
fs::path BuiltPack()
{
    return fs::path (juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                         .getParentDirectory()
                         .getChildFile ("Resources")
                         .getChildFile ("zelth.pak")
                         .getFullPathName()
                         .toStdString());
}

struct private_data_t
{
    private_data_t()
    {
        char pattern[] = "/tmp/zelth-editor-opt-XXXXXX";
        if (mkdtemp (pattern) == nullptr)
            return;
        folder = pattern;
        std::error_code ec;
        const auto data = folder / "quillarbor" / "zelth";
        fs::create_directories (data, ec);
        if (! fs::copy_file (BuiltPack(), data / "zelth.pak", fs::copy_options::overwrite_existing, ec))
            return;
        // Before main, while the program still has one thread.
        active = bind_private_opt (folder);
    }

    ~private_data_t()
    {
        if (active)
            unbind_private_opt();
        std::error_code ec;
        if (! folder.empty())
            fs::remove_all (folder, ec);
    }

    fs::path folder;
    bool active = false;
};

const private_data_t private_data;
} // namespace

namespace shared_data
{
bool InPlace()
{
    return private_data.active;
}

juce::File Folder()
{
    return juce::File ("/opt/quillarbor/zelth");
}

ScopedMissingFolder::ScopedMissingFolder()
    : parked (Folder().getSiblingFile ("zelth.parked-by-test"))
{
    hidden = InPlace() && Folder().moveFileTo (parked);
}

ScopedMissingFolder::~ScopedMissingFolder()
{
    if (hidden)
        parked.moveFileTo (Folder());
}
} // namespace shared_data
