#pragma once

#include "TempFolder.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

/** Writes the user's settings file with exactly these keys, as the plug-in reads it at its
    next prepare or editor. */
inline bool WriteSettingsFile (const TempUserFolder& user, const std::map<std::string, int>& keys)
{
    juce::XmlElement root ("PROPERTIES");
    for (const auto& [key, value] : keys)
    {
        auto* element = root.createNewChildElement ("VALUE");
        element->setAttribute ("name", juce::String (key));
        element->setAttribute ("val", value);
    }
    user.DataFolder().createDirectory();
    return root.writeTo (user.DataFolder().getChildFile ("zelth.xml"));
}

/** The settings file holding the processing quality, and the update check off. */
inline bool WriteQualitySetting (const TempUserFolder& user, int quality)
{
    return WriteSettingsFile (user, { { "quality", quality }, { "update_check", 0 } });
}

/** A fresh user folder whose settings file turns the update check off, for tests that build
    processors but are not about the update check: a fresh folder's default would have the
    first instance fetch the update feed from the maker's host. */
class OfflineUserFolder : public TempUserFolder
{
public:
    OfflineUserFolder()
    {
        if (! WriteSettingsFile (*this, { { "update_check", 0 } }))
            ADD_FAILURE() << "could not write the settings file in " << DataFolder().getFullPathName();
    }
};
