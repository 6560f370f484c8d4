#pragma once

#include <juce_core/juce_core.h>

namespace quillarbor
{
class Errors;
}

/** The per-user data folder (settings, log): the user's application-data folder /
    "quillarbor" / "zelth", each level created when missing. An empty file on failure,
    after a log line and error 5. */
juce::File user_data_folder (quillarbor::Errors* errors);

/** The all-users resources folder (presets, image pack), never created. An empty file
    when it is missing or unreadable, after error 4. */
juce::File resources_folder (quillarbor::Errors* errors);

/** The log file in the per-user data folder; an empty file when there is no such folder,
    so nothing is ever written beside the filesystem root. */
juce::File log_file_path (quillarbor::Errors* errors);

/** The preset file in the resources folder; an empty file when that folder is unusable. */
juce::File presets_file_path (quillarbor::Errors* errors);

/** The user's application-data location: $XDG_CONFIG_HOME when it is an absolute path,
    else the platform's own (~/.config on Linux). */
juce::File user_application_data_location();

/** The folder rules on an explicit base location (the public functions pass the
    platform's special locations); tests give them stand-ins. */
juce::File user_data_folder_in (const juce::File& applicationDataBase, quillarbor::Errors* errors);
juce::File resources_folder_in (const juce::File& commonDataBase, quillarbor::Errors* errors);
