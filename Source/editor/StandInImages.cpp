#include "editor/StandInImages.h"

#include "editor/EditorTables.h"
#include "editor/Fonts.h"
#include "processor/ProductInfo.h"

#include <cmath>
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
    // The muting message asks for a Shift-click on the maker's name: it stands where the logo would.
    if (const auto logo = tile_table.find ("logo"); logo != tile_table.end())
    {
        g.setColour (juce::Colour (0xffa0a0a0));
        g.setFont (font_for_size (40.0f));
        g.drawText (quillarbor::product::maker, to_rectangle (logo->second.rect).withTrimmedTop (24.0f), juce::Justification::centred, false);
    }

    g.setColour (juce::Colour (0xff606060));
    g.setFont (font_for_size (16.0f));
    for (const auto& [name, knob] : knob_table)
    {
        const auto square = to_rectangle (knob.Square());
        const auto word = knob_words.find (name);
        g.drawText (word != knob_words.end() ? word->second : name, square.translated (0.0f, square.getHeight()).withHeight (24.0f), juce::Justification::centred, false);
    }
    return image;
}

// 81 knob frames, 9 x 9 row by row: a ring on the background's colour with a pointer from
// 7 o'clock (frame 0) to 5 o'clock (frame 80). The knob covers its square with it.
juce::Image stand_in_knob_strip()
{
    constexpr int frame = 64;
    juce::Image strip (juce::Image::ARGB, 9 * frame, 9 * frame, false, juce::SoftwareImageType());
    strip.clear (strip.getBounds(), juce::Colour (0xff101010));
    juce::Graphics g (strip);
    for (int n = 0; n < 81; ++n)
    {
        const auto area = juce::Rectangle<float> ((float) (n % 9 * frame), (float) (n / 9 * frame), (float) frame, (float) frame).reduced (6.0f);
        g.setColour (juce::Colour (0xff606060));
        g.drawEllipse (area, 2.0f);
        const float angle = juce::MathConstants<float>::pi * (-0.75f + 1.5f * (float) n / 80.0f);
        const auto centre = area.getCentre();
        const auto tip = centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * (area.getWidth() * 0.4f);
        g.setColour (juce::Colour (0xffd0d0d0));
        g.drawLine ({ centre + (tip - centre) * 0.4f, tip }, 3.0f);
    }
    return strip;
}
} // namespace

std::unordered_map<int, juce::Image> stand_in_images (const std::string& name)
{
    // One picture serves all three keys: juce::Image shares its pixels.
    const auto image = name == "ui"                  ? stand_in_background()
                       : knob_table.contains (name) ? stand_in_knob_strip()
                                                    : juce::Image (juce::Image::ARGB, 9, 9, true, juce::SoftwareImageType());
    return { { 0, image }, { 1, image }, { 2, image } };
}
