#include "SharedData.h"

#include "PrivateNamespaces.h"

#include <cstdlib>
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

/** The factory presets in the source tree (ctest names it; run by hand, the build folder
    sits inside it). */
fs::path FactoryPresets()
{
    const char* source = std::getenv ("ZELTH_SOURCE_DIR");
    const auto root = source != nullptr ? fs::path (source) : BuiltPack().parent_path().parent_path().parent_path();
    return root / "Resources" / "zelth.presets";
}

/** Fills the private /opt with the built pack and the factory presets. The presets are a
    nicety (the presets page shows them); the pack is needed. */
bool FillPrivateOpt()
{
    if (! private_namespaces::OptInPlace())
        return false;
    std::error_code ec;
    const fs::path data ("/opt/quillarbor/zelth");
    fs::create_directories (data, ec);
    fs::copy_file (FactoryPresets(), data / "zelth.presets", fs::copy_options::overwrite_existing, ec);
    return fs::copy_file (BuiltPack(), data / "zelth.pak", fs::copy_options::overwrite_existing, ec);
}

const bool filled_before_main = FillPrivateOpt();
} // namespace

namespace shared_data
{
bool InPlace()
{
    return filled_before_main;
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
