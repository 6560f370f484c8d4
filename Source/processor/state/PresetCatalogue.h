#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include "processor/state/UntrustedXml.h"

#include <string>
#include <unordered_map>
#include <vector>

/** One factory preset: its title ("[category] name") and the XML text of its state. */
struct preset_t
{
    std::string id;
    std::string xml;
};

/** Reads the preset file: the built-in "default" first, then one entry per child of the
    file's root, in file order; an entry nested deeper than `max_xml_nesting` is left out.
    A missing, unreadable or malformed file gives "default" only. */
std::vector<preset_t> load_presets (const juce::File& path);

/** Splits "[category] name" at the first "] ". A title without "] " (or shorter than two
    characters) has no category and is all name. The opening bracket is not checked. */
void split_preset_title (const std::string& title, std::string& category, std::string& name);

namespace quillarbor
{
/** The factory presets, the built-in "default" first, with the category and name of each
    title, the category colours of the preset browser and the current program index.
    Only the current index changes after construction. */
class PresetCatalogue
{
public:
    explicit PresetCatalogue (const juce::File& presetFile);
    ~PresetCatalogue();

    /** Fills the categories and names from the titles, replacing what they held. */
    void SplitTitles();

    /** A copy of the entry's XML text; empty for an index outside the catalogue. */
    std::string GetXml (int index) const;

    /** The browser's colour for a category: the text colour when light (white 75 % toward
        the tag's colour), else the background (black 25 % toward it). A tag outside the
        table gives white text on a transparent background. */
    juce::Colour CategoryColour (const std::string& category, bool light) const;

    int Count() const noexcept { return static_cast<int> (presets.size()); }
    bool IsValidIndex (int index) const noexcept { return index >= 0 && index < Count(); }

    int current = 0;
    std::vector<preset_t> presets;
    std::vector<std::string> categories;
    std::vector<std::string> names;
    std::unordered_map<std::string, juce::Colour> colours;

private:
    JUCE_DECLARE_NON_COPYABLE (PresetCatalogue)
};
} // namespace quillarbor
