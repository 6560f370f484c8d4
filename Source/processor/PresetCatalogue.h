#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/** One factory preset: its title and the XML text of its state. */
struct preset_t
{
    std::string title;
    std::string xml;
};

namespace quillarbor
{
/** The factory presets, the built-in "default" first, and the current index. */
class PresetCatalogue
{
public:
    PresetCatalogue() = default;
    explicit PresetCatalogue (const juce::File& presetFile);

    std::vector<preset_t> presets { preset_t { "default", "" } };
    int current = 0;
};
} // namespace quillarbor
