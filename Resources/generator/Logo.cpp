#include "Artwork.h"
#include "Palette.h"

#include "editor/Fonts.h"

namespace artwork
{
namespace
{
/** The maker's mark: a quill's vane curving over its shaft. */
void DrawQuill (juce::Graphics& g, juce::Rectangle<float> box)
{
    juce::Path vane;
    const float x = box.getX(), y = box.getY(), w = box.getWidth(), h = box.getHeight();
    vane.startNewSubPath (x + 0.08f * w, y + 0.98f * h);
    vane.cubicTo (x + 0.05f * w, y + 0.55f * h, x + 0.45f * w, y + 0.12f * h, x + 0.98f * w, y + 0.02f * h);
    vane.cubicTo (x + 0.82f * w, y + 0.42f * h, x + 0.52f * w, y + 0.78f * h, x + 0.08f * w, y + 0.98f * h);
    vane.closeSubPath();
    g.setColour (palette::chorus_accent);
    g.fillPath (vane);

    juce::Path shaft;
    shaft.startNewSubPath (x, y + h);
    shaft.quadraticTo (x + 0.42f * w, y + 0.62f * h, x + 0.86f * w, y + 0.14f * h);
    g.setColour (palette::backdrop_bottom);
    g.strokePath (shaft, juce::PathStrokeType (0.07f * w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

void DrawLogo (juce::Graphics& g)
{
    const auto logo = pack_contents::tile_rect ("logo");
    // The letters keep below the build label that the editor writes along the tile's top.
    constexpr float rightMargin = 4.0f, baseline = 78.0f;
    const auto font = interface_font().withHeight (46.0f).withExtraKerningFactor (0.03f);
    const juce::String name ("quillarbor");
    const float textWidth = font.getStringWidthFloat (name);
    const float textLeft = logo.width - rightMargin - textWidth;

    g.setColour (palette::title_ink);
    g.setFont (font);
    g.drawSingleLineText (name, juce::roundToInt (textLeft), juce::roundToInt (baseline));

    DrawQuill (g, { textLeft - 44.0f, 38.0f, 34.0f, 40.0f });
}
} // namespace artwork
