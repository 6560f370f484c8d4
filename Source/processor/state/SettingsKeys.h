#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

/** The keys of the settings file with their values, in the file's order. A key is found by its
    name (letter case counts, as in the file) in a time that does not grow with the number of
    keys; a key set again keeps its place and takes the new value, as in juce::PropertySet. */
class settings_keys_t
{
public:
    using entry_t = std::pair<juce::String, juce::String>;

    /** Sets a key, unless its name is empty; true when that changed the keys. */
    bool Set (const juce::String& name, const juce::String& value);

    /** The value of a key; null when there is none of that name. */
    const juce::String* Find (const juce::String& name) const;

    bool Contains (const juce::String& name) const { return Find (name) != nullptr; }

    /** Every key with its value, in order. */
    const std::vector<entry_t>& InOrder() const noexcept { return entries; }

private:
    struct name_hash_t
    {
        size_t operator() (const juce::String& name) const noexcept;
    };

    std::vector<entry_t> entries;
    std::unordered_map<juce::String, size_t, name_hash_t> places;
};
