#pragma once

#include "processor/state/SettingsKeys.h"

#include <juce_core/juce_core.h>

/** The settings file's format, that of juce::PropertiesFile stored as XML: a "PROPERTIES"
    element with one "VALUE" per key, its value in "val" or, when the value is XML, as its
    one child element. */

/** Adds the keys of the file to `keys`, in time proportional to its length (a key repeated in
    the file keeps its first place and takes its last value, as juce::PropertiesFile read it);
    false, adding none, when the file is missing, unreadable or damaged. Decoded as
    juce::PropertiesFile decoded it (UTF-8 or UTF-16, a byte-order mark passed over), then
    checked as any text from outside is (valid UTF-8, no document type, nesting) and parsed
    from memory. */
bool read_settings_file (const juce::File& file, settings_keys_t& keys);

/** Replaces the file with these keys in their order, the bytes juce::PropertiesFile writes,
    in time proportional to their length; true when it was written. */
bool write_settings_file (const juce::File& file, const settings_keys_t& keys);
