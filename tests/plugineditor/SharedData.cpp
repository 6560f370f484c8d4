#include "SharedData.h"

#include "PrivateNamespaces.h"

#include <cstdlib>
#include <filesystem>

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

// Before main, so that every test finds them: the pack, and the presets for the presets page.
const bool filled_before_main = private_namespaces::InstallDataFiles ({ BuiltPack(), FactoryPresets() });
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
