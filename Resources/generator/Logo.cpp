#include "Artwork.h"
#include "Palette.h"

#include "editor/Fonts.h"

namespace artwork
{
namespace
{
/** The maker's mark: a quill, its two vanes parted by the shaft, which runs on as the nib. */
void DrawQuill (juce::Graphics& g, juce::Rectangle<float> box)
{
    const auto at = [&box] (float x, float y) { return juce::Point<float> (box.getX() + x * box.getWidth(), box.getY() + y * box.getHeight()); };
    const auto base = at (0.1f, 0.94f), tip = at (0.98f, 0.02f);

    juce::Path vanes;
    // The broad vane, from the base over the outer edge to the tip, back along the shaft.
    vanes.startNewSubPath (base);
    vanes.cubicTo (at (0.04f, 0.55f), at (0.45f, 0.12f), tip);
    vanes.quadraticTo (at (0.4f, 0.6f), base);
    vanes.closeSubPath();
    // The narrow vane on the other side, with a small gap for the shaft.
    vanes.startNewSubPath (tip);
    vanes.cubicTo (at (0.84f, 0.42f), at (0.56f, 0.76f), base);
    vanes.quadraticTo (at (0.46f, 0.66f), tip);
    vanes.closeSubPath();
    g.setColour (palette::chorus_accent);
    g.fillPath (vanes);

    juce::Path nib;
    nib.startNewSubPath (base);
    nib.lineTo (at (0.0f, 1.06f));
    g.strokePath (nib, juce::PathStrokeType (0.06f * box.getWidth(), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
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

    DrawQuill (g, { textLeft - 46.0f, 34.0f, 36.0f, 44.0f });
}
} // namespace artwork
