#pragma once

#include "processor/state/SettingsKeys.h"

#include <juce_data_structures/juce_data_structures.h>

#include <string>

namespace quillarbor
{
class Errors;
}

/** One open handle on the user's settings file ("zelth.xml" in the per-user data folder).

    Lives for one load or one write only: each handle reads the file afresh when first used
    and saves any change it still holds when it closes, so several instances in several
    processes share the file without a long-lived object. */
class settings_file_t
{
public:
    /** Resolves the per-user data folder (which may raise error 5); reads nothing yet. */
    explicit settings_file_t (quillarbor::Errors* errors);
    ~settings_file_t();

    /** Sets one key and saves at once; true when nothing needed saving or the save succeeded. */
    bool SetInt (const std::string& key, int value);

    /** Sets one key, saved with the other changes by `SaveChanges` or when the handle closes. */
    void SetIntUnsaved (const std::string& key, int value);

    /** Saves the changes this handle holds, all in one write; true when nothing needed saving
        or the save succeeded. */
    bool SaveChanges();

    /** The keys, read from the file when first asked for: none when the file is missing or
        damaged (its next save replaces it). */
    const settings_keys_t& UserSettings();

    /** Where the file lies; known before the file is first read. */
    const juce::File& Path() const noexcept { return path; }

    /** True once this handle has set a key. */
    bool Wrote() const noexcept { return wrote; }

    static juce::PropertiesFile::Options MakeOptions (const juce::File& userDataFolder);

private:
    settings_keys_t keys;
    bool changed = false; ///< since the last save: only a changed set is saved
    bool read = false;
    juce::File path;
    bool wrote = false;

    JUCE_DECLARE_NON_COPYABLE (settings_file_t)
};

/** Reads one integer key; a missing key is set to the default, saved with the handle's other
    changes (by `SaveChanges`, or when it closes), unless `writeMissing` is false: then it
    only reads as the default. */
int get_setting_int (settings_file_t& file, const std::string& key, int defaultValue, bool writeMissing = true);
