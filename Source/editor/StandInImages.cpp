#include "editor/StandInImages.h"

#include "editor/EditorTables.h"
#include "editor/Fonts.h"

#include <map>

namespace
{
constexpr int design_width = 864;
constexpr int design_height = 1080;

juce::Rectangle<float> to_rectangle (const design_rect_t& r)
{
    return { r.x, r.y, r.width, r.height };
}

// What the knobs are called on the real picture.
const std::map<std::string, std::string> knob_words {
    { "chorus.grit", "grit" }, { "chorus.mix", "chorus" }, { "chorus.mode", "mode" }, { "chorus.tone", "tone" }, { "reverb.mix", "reverb" },
};

juce::Image stand_in_background()
{
    juce::Image image (juce::Image::ARGB, design_width, design_height, false, juce::SoftwareImageType());
    image.clear (image.getBounds(), juce::Colour (0xff101010));
    // The displays show through their windows, as in the real picture.
    for (const auto& [name, screen] : screen_table)
        image.clear (to_rectangle (screen.rect).toNearestInt(), juce::Colours::transparentBlack);

    juce::Graphics g (image);
    g.setColour (juce::Colour (0xff606060));
    g.setFont (font_for_size (16.0f));
    for (const auto& [name, tile] : tile_table)
        if (tile.image.empty())
        {
            g.drawRoundedRectangle (to_rectangle (tile.rect).reduced (2.0f), 6.0f, 1.0f);
            g.drawText (name, to_rectangle (tile.rect).translated (0.0f, tile.rect.height).expanded (24.0f, 0.0f),
                        juce::Justification::centredTop, false);
        }
    for (const auto& [name, knob] : knob_table)
    {
        const auto square = to_rectangle (knob.Square());
        g.drawEllipse (square.reduced (2.0f), 1.0f);
        const auto word = knob_words.find (name);
        g.drawText (word != knob_words.end() ? word->second : name, square.translated (0.0f, square.getHeight()).withHeight (24.0f), juce::Justification::centred, false);
    }
    return image;
}
} // namespace

std::unordered_map<int, juce::Image> stand_in_images (const std::string& name)
{
    // One picture serves all three keys: juce::Image shares its pixels.
    const auto image = name == "ui" ? stand_in_background()
                                    : juce::Image (juce::Image::ARGB, 9, 9, true, juce::SoftwareImageType());
    return { { 0, image }, { 1, image }, { 2, image } };
}
