#include "processor/state/PresetCatalogue.h"

#include "processor/ProductInfo.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
/** The built-in first preset: an empty state element, so it sets no parameter. */
preset_t default_preset()
{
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

std::unique_ptr<juce::XmlElement> parse_untrusted_xml (const juce::String& text, bool onlyOuterElement)
{
    // JUCE expands the entities of a document type declaration, and would read the
    // files it names if given an input source. Neither a state nor a preset has one.
    if (text.containsIgnoreCase ("<!DOCTYPE"))
        return nullptr;
    // JUCE's parser loops for ever on a processing instruction that text follows inside an
    // element. A state or preset file has none but its XML declaration.
    const auto start = text.trimStart();
    if ((start.startsWith ("<?") ? start.fromFirstOccurrenceOf ("?>", false, false) : start).contains ("<?"))
        return nullptr;
    // It reads a character reference ("&#...;") on past the end of a text that ends inside one.
    if (const auto reference = text.lastIndexOf ("&#"); reference >= 0 && text.indexOfChar (reference, ';') < 0)
        return nullptr;
    return juce::XmlDocument (text).getDocumentElement (onlyOuterElement);
}

juce::String text_from_untrusted_bytes (const char* data, size_t size)
{
    // JUCE decodes a malformed UTF-8 sequence by fewer bytes than it steps over or copies: a
    // string sized by decoding overflows, and its XML parser runs past the end of the text.
    const auto bytes = static_cast<int> (std::min<size_t> (size, std::numeric_limits<int>::max()));
    if (bytes == 0 || ! juce::CharPointer_UTF8::isValidString (data, bytes))
        return {};
    // Nor a character in more bytes than it needs ("\xc0\xb2" for "2"), which JUCE passes on
    // but which shortens a tag name each time a state is saved and restored.
    auto text = juce::String::fromUTF8 (data, bytes);
    const auto used = static_cast<size_t> (std::find (data, data + bytes, '\0') - data);
    if (text.getNumBytesAsUTF8() != used || std::memcmp (text.toRawUTF8(), data, used) != 0)
        return {};
    return text;
}

std::vector<preset_t> load_presets (const juce::File& path)
{
    std::vector<preset_t> presets { default_preset() };

    if (! path.existsAsFile() || ! path.hasReadAccess())
        return presets;

    // Read into memory first: a document parsed from a file may resolve entities
    // against other files beside it.
    const auto root = parse_untrusted_xml (path.loadFileAsString());
    if (root == nullptr)
        return presets;

    for (auto* child : root->getChildIterator())
    {
        if (child->isTextElement())
            continue;
        auto title = child->getStringAttribute ("id").toStdString();
        child->removeAttribute ("id");
        presets.push_back ({ std::move (title), child->toString().toStdString() });
    }
    return presets;
}

void split_preset_title (const std::string& title, std::string& category, std::string& name)
{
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
    return light ? juce::Colour { 0xffffffff }.interpolatedWith (found->second, 0.75f)
                 : juce::Colour { 0xff000000 }.interpolatedWith (found->second, 0.25f);
}
} // namespace quillarbor
