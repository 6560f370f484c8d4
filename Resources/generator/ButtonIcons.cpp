/*
 * Draws the five button tiles. For each named tile it takes the rectangle from
 * pack_contents::tile_rect, paints a raised key over it, sets the ink colour and calls the tile's
 * icon function with the rectangle's centre. The icon functions never set a colour themselves;
 * they fill and stroke in that ink. They share the stroke width and rounded line style so the
 * icons match in weight. Their sizes are fixed offsets from the centre rather than fractions of
 * the tile.
 */
#include "Artwork.h"
#include "Palette.h"

#include "editor/Fonts.h"

namespace artwork
{
namespace
{
constexpr float stroke = 2.8f;
constexpr float key_corner = 7.0f; // small, as the hover light and the bypass light fill the square
const juce::PathStrokeType line_style { stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };

/** A raised key under each icon; the tile's hover light covers exactly its square. */
void DrawKey (juce::Graphics& g, juce::Rectangle<float> box)
{
    // The key is inset by 1 unit. A darker copy, 1.5 units lower, is drawn first as its shadow.
    const auto key = box.reduced (1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRoundedRectangle (key.translated (0.0f, 1.5f), key_corner);
    g.setGradientFill ({ palette::well_top, 0, key.getY(), palette::well_bottom, 0, key.getBottom(), false });
    g.fillRoundedRectangle (key, key_corner);
    g.setGradientFill ({ palette::edge_light.brighter (0.15f), 0, key.getY(), palette::hairline, 0, key.getBottom(), false });
    g.drawRoundedRectangle (key.reduced (0.5f), key_corner, 1.0f);
}

void DrawPresetsIcon (juce::Graphics& g, juce::Point<float> c)
{
    // A list of programs: three lines with a bullet each.
    for (int row = -1; row <= 1; ++row)
    {
        // Rows sit 7.5 units apart at -7.5, 0 and +7.5. The bullet is at x - 10 and the line runs
        // from x - 4 to x + 11.
        const float y = c.y + 7.5f * (float) row;
        g.fillEllipse (juce::Rectangle<float> (4.2f, 4.2f).withCentre ({ c.x - 10.0f, y }));
        juce::Path line;
        line.startNewSubPath (c.x - 4.0f, y);
        line.lineTo (c.x + 11.0f, y);
        g.strokePath (line, line_style);
    }
}

void DrawBypassIcon (juce::Graphics& g, juce::Point<float> c)
{
    juce::Path power;
    // The arc is centred 1.5 below the middle, with a 0.4 pi gap at the top. The stem is its own
    // sub-path, so no line joins it to the arc's end.
    power.addCentredArc (c.x, c.y + 1.5f, 10.5f, 10.5f, 0.0f, 0.2f * juce::MathConstants<float>::pi,
                         1.8f * juce::MathConstants<float>::pi, true);
    power.startNewSubPath (c.x, c.y - 11.0f);
    power.lineTo (c.x, c.y - 0.5f);
    g.strokePath (power, line_style);
}

void DrawUpgradeIcon (juce::Graphics& g, juce::Point<float> c)
{
    // Two chevrons pointing up: a step up to the full range.
    juce::Path chevrons;
    // The two chevrons are 9 units apart. Each is 20 wide, with its apex 3 above y and its arms
    // ending 7 below.
    for (const float y : { c.y - 5.5f, c.y + 3.5f })
    {
        chevrons.startNewSubPath (c.x - 10.0f, y + 7.0f);
        chevrons.lineTo (c.x, y - 3.0f);
        chevrons.lineTo (c.x + 10.0f, y + 7.0f);
    }
    g.strokePath (chevrons, line_style);
}

void DrawSettingsIcon (juce::Graphics& g, juce::Point<float> c)
{
    // A gear of eight teeth with a round hole.
    juce::Path gear;
    constexpr int teeth = 8;
    const float step = juce::MathConstants<float>::twoPi / (float) teeth;
    for (int tooth = 0; tooth < teeth; ++tooth)
    {
        const float a = step * (float) tooth;
        const auto at = [&] (float radius, float angle) { return c.getPointOnCircumference (radius, angle); };
        // Each tooth starts at the root radius half a step back, in the middle of the valley,
        // climbs to radius 14 and drops back to 10.2. Connecting to the next tooth's p0 forms the
        // valley. closeSubPath joins the last tooth back to the first.
        const auto p0 = at (9.5f, a - 0.5f * step);
        const auto p1 = at (10.2f, a - 0.24f * step);
        const auto p2 = at (14.0f, a - 0.17f * step);
        const auto p3 = at (14.0f, a + 0.17f * step);
        const auto p4 = at (10.2f, a + 0.24f * step);
        if (tooth == 0)
            gear.startNewSubPath (p0);
        else
            gear.lineTo (p0);
        gear.lineTo (p1);
        gear.lineTo (p2);
        gear.lineTo (p3);
        gear.lineTo (p4);
    }
    gear.closeSubPath();
    gear.addEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre (c));
    // Even-odd filling makes the 9-unit circle a hole through the gear.
    gear.setUsingNonZeroWinding (false);
    g.fillPath (gear);
}

void DrawHelpIcon (juce::Graphics& g, juce::Point<float> c)
{
    // The face's question mark, thickened to the weight of the other icons.
    juce::GlyphArrangement glyphs;
    // Builds the glyph's outline from the font at height 36. It then moves the outline so its
    // bounding-box centre sits on c, fills it, and strokes it 1.3 wide to thicken it.
    glyphs.addLineOfText (interface_font().withHeight (36.0f), "?", 0.0f, 0.0f);
    juce::Path mark;
    glyphs.createPath (mark);
    mark.applyTransform (juce::AffineTransform::translation (c - mark.getBounds().getCentre()));
    g.fillPath (mark);
    g.strokePath (mark, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

void DrawButtonIcons (juce::Graphics& g)
{
    struct button_t
    {
        const char* tile;
        void (*icon) (juce::Graphics&, juce::Point<float>);
    };
    for (const auto& button : { button_t { "presets", DrawPresetsIcon }, button_t { "bypass", DrawBypassIcon },
                                button_t { "upgrade", DrawUpgradeIcon }, button_t { "settings", DrawSettingsIcon },
                                button_t { "help", DrawHelpIcon } })
    {
        // Takes the tile's rectangle from the editor's table by name.
        const auto r = pack_contents::tile_rect (button.tile);
        const juce::Rectangle<float> box { r.x, r.y, r.width, r.height };
        DrawKey (g, box);
        g.setColour (palette::ink);
        button.icon (g, box.getCentre());
    }
}
} // namespace artwork
