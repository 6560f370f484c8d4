/*
 * Reads the factory presets into a list of title and XML pairs whose first entry is always the
 * built-in default, then splits every title into category and name lists that run parallel to it,
 * one entry per preset at the same index. The constructor loads the presets, builds the colour
 * table, then runs SplitTitles, which needs the presets already in place. GetXml and
 * CategoryColour only read this data; the processor selects an entry and restores it through
 * GetXml.
 */
#include "processor/state/PresetCatalogue.h"

#include "processor/ProductInfo.h"
#include "processor/state/UntrustedXml.h"

#include <algorithm>

namespace
{
/** The built-in first preset: an empty state element, so it sets no parameter. */
preset_t default_preset()
{
    // The element's name is the product word: setCurrentProgram restores an entry only when its
    // outer tag matches the state tree's type, so this one passes that check.
    const juce::String xml = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<")
                           + quillarbor::product::word + "/>";
    return { "default", xml.toStdString() };
}

std::unordered_map<std::string, juce::Colour> category_colours()
{
    const juce::Colour filter { 0xff0057b8 };
    const juce::Colour delay { 0xffdafeff };
    return {
        { "argh", juce::Colours::coral },
        { "bass", juce::Colours::saddlebrown },
        { "drive", juce::Colours::goldenrod },
        { "filter", filter.brighter (0.1f) },
        { "modulation", juce::Colour { 0xff20bffa } },
        { "digital", juce::Colour { 0xffffd700 } },
        { "reverb", juce::Colours::teal },
        { "reverb-send", juce::Colours::teal.brighter (0.4f) },
        { "delay", delay },
        { "delay-send", delay.brighter (0.4f) },
        { "drum-real", juce::Colours::bisque },
        { "drum-elec", juce::Colours::lightslategrey },
        { "synth", juce::Colour { 0xff4caca1 } },
        { "guit-dist", juce::Colours::indianred },
        { "guit-crunch", juce::Colours::palevioletred },
        { "guit-clean", juce::Colour { 0xffd5d4c3 } },
    };
}
} // namespace

std::vector<preset_t> load_presets (const juce::File& path)
{
    std::vector<preset_t> presets { default_preset() };

    if (! path.existsAsFile() || ! path.hasReadAccess())
        return presets;

    // An entry nested too deep is left out; the others load.
    xml_reading_t reading;
    const auto root = parse_untrusted_xml (text_from_untrusted_file (path), false, &reading);
    if (root == nullptr)
        return presets;

    // Each child element becomes one entry after the default, in file order; text between
    // elements, such as whitespace, is skipped.
    for (auto* child : root->getChildIterator())
    {
        if (child->isTextElement())
            continue;
        auto title = child->getStringAttribute ("id").toStdString();
        // The id becomes the title and is dropped from the element, so the stored XML holds only
        // the state; a child without an id gets an empty title.
        child->removeAttribute ("id");
        presets.push_back ({ std::move (title), child->toString().toStdString() });
    }
    return presets;
}

void split_preset_title (const std::string& title, std::string& category, std::string& name)
{
    // Example: "[drive] Crunch" finds "] " at 6, giving category "drive" (from 1, length 5) and
    // name "Crunch" (from 8).
    const auto split = title.size() < 2 ? std::string::npos : title.find ("] ");
    if (split == std::string::npos)
    {
        category.clear();
        name = title;
        return;
    }
    // The character before the category is taken to be "[" without looking; a title
    // that begins with "] " has its split at 0 and keeps everything after the first character.
    category = split == 0 ? title.substr (1) : title.substr (1, split - 1);
    name = title.substr (split + 2);
}

namespace quillarbor
{
PresetCatalogue::PresetCatalogue (const juce::File& presetFile)
    : presets (load_presets (presetFile)),
      colours (category_colours())
{
    SplitTitles();
}

PresetCatalogue::~PresetCatalogue() = default;

void PresetCatalogue::SplitTitles()
{
    // Anew each time, so whoever replaces the presets calls this once more and is done.
    categories.clear();
    names.clear();
    // Both lists end up with exactly as many entries as there are presets, so an index into one
    // fits the others.
    categories.reserve (presets.size());
    names.reserve (presets.size());
    for (const auto& preset : presets)
    {
        std::string category, name;
        split_preset_title (preset.id, category, name);
        categories.push_back (std::move (category));
        names.push_back (std::move (name));
    }
}

std::string PresetCatalogue::GetXml (int index) const
{
    return IsValidIndex (index) ? presets[static_cast<size_t> (index)].xml : std::string();
}

juce::Colour PresetCatalogue::CategoryColour (const std::string& category, bool light) const
{
    const auto found = colours.find (category);
    if (found == colours.end())
        return light ? juce::Colour { 0xffffffff } : juce::Colour { 0x00000000 };
    // Example with teal (0, 128, 128): the light text's green is 255 + (128 − 255) × 0.75 ≈ 160,
    // and the dark background's green is 128 × 0.25 = 32.
    return light ? juce::Colour { 0xffffffff }.interpolatedWith (found->second, 0.75f)
                 : juce::Colour { 0xff000000 }.interpolatedWith (found->second, 0.25f);
}
} // namespace quillarbor
