/*
 * Builds the per-user and all-users data paths as maker and then product subfolders of the
 * platform's application-data locations. The log file sits in the per-user folder and the presets
 * file in the all-users folder, each named after the product word.
 */
#include "processor/DataFolders.h"

#include "processor/ProductInfo.h"

juce::File user_data_folder (quillarbor::Errors*)
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (quillarbor::product::maker)
        .getChildFile (quillarbor::product::word);
}

juce::File resources_folder (quillarbor::Errors*)
{
    return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory)
        .getChildFile (quillarbor::product::maker)
        .getChildFile (quillarbor::product::word);
}

juce::File log_file_path (quillarbor::Errors* errors)
{
    return user_data_folder (errors).getChildFile (juce::String (quillarbor::product::word) + ".log");
}

juce::File presets_file_path (quillarbor::Errors* errors)
{
    return resources_folder (errors).getChildFile (juce::String (quillarbor::product::word) + ".presets");
}
