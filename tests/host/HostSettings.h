#pragma once

#include "TempFolder.h"

#include <juce_core/juce_core.h>

/** Writes the settings file the loaded plug-in reads at its next prepare, holding one key. */
inline bool WriteQualitySetting (const TempUserFolder& user, int quality)
{
    juce::XmlElement root ("PROPERTIES");
    auto* value = root.createNewChildElement ("VALUE");
    value->setAttribute ("name", "quality");
    value->setAttribute ("val", quality);
    user.DataFolder().createDirectory();
    return root.writeTo (user.DataFolder().getChildFile ("zelth.xml"));
}
