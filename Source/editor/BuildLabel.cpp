/*
 * Joins the product's build identifier with the plug-in format JUCE reports for this module, and
 * draws that text in a box placed from the logo's rectangle in the shared tile table.
 */
#include "editor/BuildLabel.h"

#include "editor/EditorTables.h"
#include "editor/Fonts.h"
#include "processor/ProductInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <fmt/format.h>

std::string wrapper_name()
{
    switch (juce::PluginHostType::getPluginLoadedAs())
    {
        case juce::AudioProcessor::wrapperType_VST3: return "VST3";
        case juce::AudioProcessor::wrapperType_AudioUnit: return "AU";
        case juce::AudioProcessor::wrapperType_AudioUnitv3: return "AUv3";
        case juce::AudioProcessor::wrapperType_AAX: return "AAX";
        case juce::AudioProcessor::wrapperType_Standalone: return "App";
        // Any other wrapper type leaves the label ending in a space after the build id.
        default: return {};
    }
}

std::string build_label_text()
{
    return fmt::format ("{} {}", quillarbor::product::build_id, wrapper_name());
}

void draw_build_label (juce::Graphics& g, float imageScale)
{
    const auto c = imageScale;
    auto font = font_for_size (28.8f * c);

    const auto logo = tile_table.find ("logo");
    if (logo == tile_table.end())
        return;
    const auto& [xl, yl, wl, hl] = logo->second.rect;
    // The box runs from wl + 4 units left of the logo's x to wl - 4 units right of it and is 19.2
    // units tall; at scale 2 its height rounds to 38 pixels, which becomes the font height.
    const juce::Rectangle<int> area { juce::roundToInt ((xl - wl - 4.0f) * c), juce::roundToInt ((yl + 4.0f) * c),
                                      juce::roundToInt (2.0f * wl * c), juce::roundToInt (19.2f * c) };

    g.setColour (juce::Colours::white.withAlpha (0.75f));
    g.setFont (font.withHeight ((float) area.getHeight()));
    g.drawText (build_label_text(), area, juce::Justification::centredRight, false);
}
