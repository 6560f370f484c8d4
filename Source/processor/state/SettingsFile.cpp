/*
 * Builds the settings file's path from JUCE's properties-file options, then gives each handle keys
 * read lazily, a record of whether they changed, and a single write. Keys are read before any is
 * set, so a new key joins the file's others; a save clears the changed flag only when it succeeds,
 * so the destructor tries again.
 */
#include "processor/state/SettingsFile.h"

#include "processor/state/SettingsFileFormat.h"

#include "processor/resources/DataFolders.h"
#include "processor/ProductInfo.h"

juce::PropertiesFile::Options settings_file_t::MakeOptions (const juce::File& userDataFolder)
{
    juce::PropertiesFile::Options options;
    options.applicationName = quillarbor::product::word;
    options.filenameSuffix = ".xml";
    // Without a data folder the name stays empty and JUCE falls back to its own per-user place.
    options.folderName = userDataFolder == juce::File() ? juce::String() : userDataFolder.getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

settings_file_t::settings_file_t (quillarbor::Errors* errors)
    : path (MakeOptions (user_data_folder (errors)).getDefaultFile())
{
}

settings_file_t::~settings_file_t()
{
    SaveChanges();
}

const settings_keys_t& settings_file_t::UserSettings()
{
    if (! read)
    {
        read = true;
        read_settings_file (path, keys); // a damaged file reads as none
    }
    return keys;
}

bool settings_file_t::SaveChanges()
{
    if (! changed)
        return true;
    if (! write_settings_file (path, keys))
        return false;
    changed = false;
    return true;
}

void settings_file_t::SetIntUnsaved (const std::string& key, int value)
{
    UserSettings(); // the file's keys first: this one goes among them
    // Set comes first so it runs even when an earlier change is pending; changed then stays true
    // until a save succeeds.
    changed = keys.Set (juce::String (key), juce::String (value)) || changed;
    // Marked even when the key already held this value; Load then takes a new stamp.
    wrote = true;
}

bool settings_file_t::SetInt (const std::string& key, int value)
{
    SetIntUnsaved (key, value);
    return SaveChanges();
}

int get_setting_int (settings_file_t& handle, const std::string& key, int defaultValue, bool writeMissing)
{
    if (const auto* value = handle.UserSettings().Find (juce::String (key)))
        return value->getIntValue();
    if (writeMissing)
        handle.SetIntUnsaved (key, defaultValue);
    return defaultValue;
}
