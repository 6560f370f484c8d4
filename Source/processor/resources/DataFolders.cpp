/*
 * Finds the per-user data folder and the all-users resources folder, and the log and preset files
 * in them. Each public function hands a platform location to an `_in` function, which walks base,
 * maker folder, product folder: the user side makes missing levels and needs write access, the
 * resources side only checks read access. A failure raises its error through a helper that accepts
 * a null `Errors` and returns an empty file, which the file-path functions pass on.
 */
#include "processor/resources/DataFolders.h"

#include "processor/Errors.h"
#include "processor/ProductInfo.h"

#include <fmt/format.h>

namespace
{
void Log (const std::string& line)
{
    juce::Logger::writeToLog (line);
}

// A null `errors` skips the raise, so every function here accepts nullptr.
void Raise (quillarbor::Errors* errors, int code)
{
    if (errors != nullptr)
        errors->Raise (code);
}

juce::File FailUserFolder (quillarbor::Errors* errors, const std::string& line)
{
    Log (line);
    Raise (errors, quillarbor::Errors::data_not_writable);
    return {};
}

bool IsUsableFolder (const juce::File& folder)
{
    return folder.isDirectory() && folder.hasWriteAccess();
}
} // namespace

juce::File user_data_folder_in (const juce::File& base, quillarbor::Errors* errors)
{
    // A fresh account may have no application-data folder yet: make it, as for the levels below.
    if (base != juce::File() && ! base.exists())
        base.createDirectory();

    // Checked after the attempt to create it, so a base that could not be made fails here with
    // error 5.
    if (base == juce::File() || ! IsUsableFolder (base))
        return FailUserFolder (errors, fmt::format ("Couldn't access special folder {}", base.getFullPathName().toStdString()));

    auto folder = base;
    // Each level is made or checked in turn, and the first level that fails ends the walk.
    for (const char* name : { quillarbor::product::maker, quillarbor::product::word })
    {
        folder = folder.getChildFile (name);
        if (! folder.exists())
        {
            // Another instance (or process) may create it at the same moment: only a folder
            // that still isn't there afterwards is a failure.
            if (folder.createDirectory().failed() && ! folder.isDirectory())
                return FailUserFolder (errors, fmt::format ("Couldn't create missing folder {}", folder.getFullPathName().toStdString()));
        }
        else if (! IsUsableFolder (folder))
        {
            // An existing level that is a plain file or read-only also fails, as nothing could be
            // written below it.
            return FailUserFolder (errors, fmt::format ("Data folder {} not writable ", folder.getFullPathName().toStdString()));
        }
    }
    return folder;
}

juce::File resources_folder_in (const juce::File& base, quillarbor::Errors* errors)
{
    const auto folder = base.getChildFile (quillarbor::product::maker).getChildFile (quillarbor::product::word);
    // An empty base is refused even when its derived child path happens to be a readable folder.
    if (base != juce::File() && folder.isDirectory() && folder.hasReadAccess())
        return folder;
    Raise (errors, quillarbor::Errors::resources_not_readable);
    return {};
}

juce::File user_application_data_location()
{
#if JUCE_LINUX || JUCE_BSD
    // JUCE reads only ~/.config/user-dirs.dirs here; the XDG base-directory rule says the
    // variable wins when it holds an absolute path.
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    if (juce::File::isAbsolutePath (configHome))
        return juce::File (configHome);
#endif
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

juce::File user_data_folder (quillarbor::Errors* errors)
{
    return user_data_folder_in (user_application_data_location(), errors);
}

juce::File resources_folder (quillarbor::Errors* errors)
{
    return resources_folder_in (juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory), errors);
}

juce::File log_file_path (quillarbor::Errors* errors)
{
    const auto folder = user_data_folder (errors);
    // A failure has already logged and raised, so only the empty file needs passing on.
    if (folder == juce::File())
        return {};
    return folder.getChildFile (fmt::format ("{}.log", quillarbor::product::word));
}

juce::File presets_file_path (quillarbor::Errors* errors)
{
    const auto folder = resources_folder (errors);
    // An empty file is never a directory, so this one test covers both the failure and a folder
    // that vanished since.
    if (! folder.isDirectory())
        return {};
    return folder.getChildFile (fmt::format ("{}.presets", quillarbor::product::word));
}
