#pragma once

#include <juce_core/juce_core.h>

namespace quillarbor
{
class Errors;
}

/** The per-user data folder (settings, log), created when missing; an empty file on failure (error 5). */
juce::File user_data_folder (quillarbor::Errors* errors);

/** The all-users resources folder (presets, image pack); an empty file on failure (error 4). */
juce::File resources_folder (quillarbor::Errors* errors);

juce::File log_file_path (quillarbor::Errors* errors);
juce::File presets_file_path (quillarbor::Errors* errors);
