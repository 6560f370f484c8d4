#pragma once

#include "TempFolder.h"

#include <juce_core/juce_core.h>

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

/** Writes the settings file with these keys over the tests' defaults: no update check (nothing
    leaves the machine) and this version seen before (no page opens by itself). */
inline bool WriteTestSettings (const TempUserFolder& user, const std::map<std::string, int>& keys)
{
    std::map<std::string, int> all { { "update_check", 0 }, { "last_version_run", 2386 } };
    for (const auto& [key, value] : keys)
        all[key] = value;
    return WriteSettingsFile (user, all);
}

/** A key as the user's settings file holds it, read without writing anything (the plug-in's own
    reader adds missing keys); `absent` when the file or the key is missing. */
inline int ReadSettingsKey (const TempUserFolder& user, const std::string& key, int absent = -1)
{
    if (const auto settings = juce::XmlDocument::parse (user.DataFolder().getChildFile ("zelth.xml")))
        for (const auto* value : settings->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == juce::String (key))
                return value->getIntAttribute ("val");
    return absent;
}

/** The settings file holding one key: the processing quality. */
inline bool WriteQualitySetting (const TempUserFolder& user, int quality)
{
    return WriteSettingsFile (user, { { "quality", quality } });
}
