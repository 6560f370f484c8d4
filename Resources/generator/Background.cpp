/*
 * Paints the whole editor background in layers: a gradient backdrop with a glow, the header and
 * name, the button keys, the display bezel, the control panel, then each knob's socket and label
 * and the mode knob's end marks. All of this is drawn with the display rectangle cut out of the
 * clip. DrawBackground then restores the clip and paints only the display's frame and label strip
 * inside it, leaving the rest of the display transparent. Positions come from the layout constants
 * here and the editor's knob and screen tables. Knob angles come from palette::knob_angle, the
 * same mapping the knob frames use.
 */
#include "Artwork.h"
#include "Palette.h"

#include "editor/Fonts.h"

#include <map>
#include <string>

namespace artwork
{
namespace
{
juce::Rectangle<float> area (const design_rect_t& r)
{
    return { r.x, r.y, r.width, r.height };
}

constexpr float header_height = 96.0f;
constexpr float strip_height = 48.0f;  // the screen writes its label over this part of the display
constexpr float display_frame = 2.0f;  // covers the pixel the display leaves free when scaled unevenly
constexpr float display_corner = 10.0f;
constexpr float bezel_width = 12.0f;
// Spans x 24 to 840, a 24-unit margin on each side of the 864-unit width, and y 746 to 944.
const juce::Rectangle<float> control_panel { 24.0f, 746.0f, 816.0f, 198.0f };
constexpr float label_top = 912.0f; // knob labels sit under the largest knobs, above the help line
constexpr float label_height = 30.0f;

/** The word under each knob, by parameter id. */
const std::map<std::string, const char*> knob_labels {
    { "chorus.grit", "grit" },
    { "chorus.mix", "chorus" },
    { "chorus.mode", "mode" },
    { "chorus.tone", "tone" },
    { "reverb.mix", "reverb" },
};

// kerning is an extra-kerning factor relative to the font height; it defaults to none.
juce::Font interface_at (float height, float kerning = 0.0f)
{
    return interface_font().withHeight (height).withExtraKerningFactor (kerning);
}

void DrawBackdrop (juce::Graphics& g)
{
    const float w = pack_contents::design_width, h = pack_contents::design_height;
    // The gradient starts at header_height, so everything above it takes the top colour. The
    // header covers that area anyway.
    g.setGradientFill ({ palette::backdrop_top, 0, header_height, palette::backdrop_bottom, 0, h, false });
    g.fillRect (0.0f, 0.0f, w, h);

    // A faint glow behind the display lifts it off the backdrop without a visible edge.
    const auto display = area (pack_contents::screen_rect());
    // The last argument makes the gradient radial: it is centred on the display and fades to
    // nothing 160 units below the display's bottom edge. It fills 700 units below the header.
    g.setGradientFill ({ juce::Colour (0x0fffffff), display.getCentreX(), display.getCentreY(),
                         juce::Colour (0x00ffffff), display.getCentreX(), display.getBottom() + 160.0f, true });
    g.fillRect (0.0f, header_height, w, 700.0f);
}

void DrawHeader (juce::Graphics& g)
{
    const float w = pack_contents::design_width;
    g.setGradientFill ({ palette::header_top, 0, 0, palette::header_bottom, 0, header_height, false });
    g.fillRect (0.0f, 0.0f, w, header_height);
    // A black line just under the header acts as its shadow. The hairline on the header's last row
    // marks its edge.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRect (0.0f, header_height, w, 1.0f);
    g.setColour (palette::hairline);
    g.fillRect (0.0f, header_height - 1.0f, w, 1.0f);

    // The product's name, centred between the two groups of buttons.
    g.setColour (palette::title_ink);
    g.setFont (interface_at (54.0f, 0.16f));
    // The text box spans 216 to 648, centred on x = 432, half the design width. The accent bar
    // below is centred on the same x.
    g.drawText ("zelth", juce::Rectangle<float> (216.0f, 14.0f, 432.0f, 62.0f), juce::Justification::centred, false);
    g.setColour (palette::chorus_accent);
    g.fillRoundedRectangle (juce::Rectangle<float> (28.0f, 3.0f).withCentre ({ 432.0f, 80.0f }), 1.5f);
}

void DrawDisplayBezel (juce::Graphics& g)
{
    const auto display = area (pack_contents::screen_rect());
    const auto outer = display.expanded (bezel_width);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    // Each corner radius grows by the amount its rectangle is expanded (10 + 12 = 22, plus 2 for
    // the shadow), so the curves stay concentric with the display's corners. The shadow sits 4
    // units lower.
    g.fillRoundedRectangle (outer.translated (0.0f, 4.0f).expanded (2.0f), display_corner + bezel_width + 2.0f);
    g.setColour (palette::bezel);
    g.fillRoundedRectangle (outer, display_corner + bezel_width);
    g.setGradientFill ({ palette::edge_light, 0, outer.getY(), palette::hairline.withAlpha (0.3f), 0, outer.getBottom(), false });
    g.drawRoundedRectangle (outer.reduced (0.5f), display_corner + bezel_width, 1.0f);
}

/** What the image holds inside the display: the label strip, the rounded corners and a thin
    frame; everything else there stays transparent for the animated picture. */
void DrawDisplayOverlayParts (juce::Graphics& g)
{
    const auto display = area (pack_contents::screen_rect());
    // The saved state restores the clip on return, so clipping to the display ends with this
    // function.
    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (display.toNearestInt());

    juce::Path frame;
    frame.addRectangle (display);
    frame.addRoundedRectangle (display.reduced (display_frame), display_corner);
    // Even-odd filling of the full rectangle and the inset rounded one paints only the 2-unit rim
    // and the corner pieces outside the rounded corners.
    frame.setUsingNonZeroWinding (false);
    g.setColour (palette::bezel);
    g.fillPath (frame);

    const auto strip = display.withHeight (strip_height);
    juce::Path stripShape;
    // The strip is inset by display_frame left, right and at the top. Its height is reduced only
    // once, so it reaches the strip's bottom. Only the two top corners are rounded.
    stripShape.addRoundedRectangle (strip.getX() + display_frame, strip.getY() + display_frame,
                                    strip.getWidth() - 2.0f * display_frame, strip.getHeight() - display_frame,
                                    display_corner, display_corner, true, true, false, false);
    g.setGradientFill ({ juce::Colour (0xff1b1d22), 0, strip.getY(), juce::Colour (0xff121317), 0, strip.getBottom(), false });
    g.fillPath (stripShape);
    g.setColour (palette::hairline);
    g.fillRect (strip.getX() + display_frame, strip.getBottom() - 1.0f, strip.getWidth() - 2.0f * display_frame, 1.0f);

    // A pilot light at each end of the strip, in the chorus colour.
    for (const float x : { strip.getX() + 26.0f, strip.getRight() - 26.0f })
    {
        // The lights sit 26 units in from each end, 1 below the strip's centre: a 16-unit halo at
        // low alpha under a 6-unit dot.
        const juce::Point<float> c { x, strip.getCentreY() + 1.0f };
        g.setColour (palette::chorus_accent.withAlpha (0.18f));
        g.fillEllipse (juce::Rectangle<float> (16.0f, 16.0f).withCentre (c));
        g.setColour (palette::chorus_accent);
        g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (c));
    }
}

void DrawControlPanel (juce::Graphics& g)
{
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    // The shadow is drawn first and shifted 3 down, so only a sliver below the panel stays
    // visible.
    g.fillRoundedRectangle (control_panel.translated (0.0f, 3.0f), 20.0f);
    g.setGradientFill ({ palette::panel_top, 0, control_panel.getY(), palette::panel_bottom, 0, control_panel.getBottom(), false });
    g.fillRoundedRectangle (control_panel, 20.0f);
    // The edge light fades out within the top 40 units, so only the upper border looks lit.
    g.setGradientFill ({ palette::edge_light, 0, control_panel.getY(), palette::hairline.withAlpha (0.0f), 0, control_panel.getY() + 40.0f, false });
    g.drawRoundedRectangle (control_panel.reduced (0.5f), 20.0f, 1.0f);
}

void DrawKnobSocket (juce::Graphics& g, const knob_def_t& knob)
{
    const juce::Point<float> c { knob.centre_x, knob.centre_y };
    const float r = knob.radius;

    // A shallow recess the knob sits in, lit from above.
    const auto recess = juce::Rectangle<float> (1.96f * r, 1.96f * r).withCentre (c);
    g.setGradientFill ({ juce::Colour (0xff0b0c0e), c.x, recess.getY(), juce::Colour (0xff121317), c.x, recess.getBottom(), false });
    g.fillEllipse (recess);
    g.setGradientFill ({ juce::Colours::black.withAlpha (0.6f), c.x, recess.getY(), palette::edge_light, c.x, recess.getBottom(), false });
    g.drawEllipse (recess, 1.0f);

    // The scale: eleven dots from minimum to maximum, the ends a little larger.
    for (int tick = 0; tick <= 10; ++tick)
    {
        const bool end = tick == 0 || tick == 10;
        // tick / 10 is the knob position: tick 0 is the minimum and tick 10 the maximum. The dots
        // sit 7 units beyond the radius.
        const auto p = c.getPointOnCircumference (r + 7.0f, palette::knob_angle ((float) tick / 10.0f));
        g.setColour (end ? palette::label_ink.withAlpha (0.8f) : palette::quiet_ink);
        const float d = end ? 4.0f : 3.0f;
        g.fillEllipse (juce::Rectangle<float> (d, d).withCentre (p));
    }
}

/** The mode knob blends the two chorus models: its ends carry their years, as the display does. */
void DrawModeEnds (juce::Graphics& g)
{
    const auto& knob = knob_table.at ("chorus.mode");
    const juce::Point<float> c { knob.centre_x, knob.centre_y };
    g.setFont (interface_at (17.0f, 0.04f));
    g.setColour (palette::quiet_ink.brighter (0.45f));
    for (const auto& [position, text] : { std::pair<float, const char*> { 0.0f, "78" }, { 1.0f, "74" } })
    {
        // Positions 0 and 1 place the two texts at the ends of the scale, 21 units beyond the
        // radius, 14 past the scale dots.
        const auto p = c.getPointOnCircumference (knob.radius + 21.0f, palette::knob_angle (position));
        g.drawText (text, juce::Rectangle<float> (30.0f, 18.0f).withCentre (p), juce::Justification::centred, false);
    }
}

void DrawKnobLabel (juce::Graphics& g, const std::string& name, const knob_def_t& knob)
{
    const auto found = knob_labels.find (name);
    // Knobs without an entry in knob_labels get no label.
    if (found == knob_labels.end())
        return;
    const auto font = interface_at (27.0f, 0.06f);
    const juce::String text (found->second);
    const float textWidth = font.getStringWidthFloat (text);
    const float dot = 7.0f, gap = 8.0f;
    // Centres the group of dot, gap and text under the knob. With a text width of 60, the group is
    // 75 wide, so left = centre_x - 37.5 and the text starts at centre_x - 22.5.
    const float left = knob.centre_x - 0.5f * (textWidth + dot + gap);
    // 912 + 15 + 1 = 928: the vertical middle of the label row, nudged down one unit.
    const float middle = label_top + 0.5f * label_height + 1.0f;

    g.setColour (palette::lit_accent (knob));
    g.fillEllipse (juce::Rectangle<float> (dot, dot).withCentre ({ left + 0.5f * dot, middle }));
    g.setColour (palette::label_ink);
    g.setFont (font);
    // The box is 4 units wider than the measured text.
    g.drawText (text, juce::Rectangle<float> (left + dot + gap, label_top, textWidth + 4.0f, label_height),
                juce::Justification::centredLeft, false);
}
} // namespace

void DrawBackground (juce::Graphics& g)
{
    {
        // Nothing but the overlay parts may land inside the display.
        const juce::Graphics::ScopedSaveState state (g);
        const auto display = pack_contents::screen_rect();
        // toNearestInt rounds the display to whole units, the same rounding
        // DrawDisplayOverlayParts uses for its clip, so the two regions meet without overlap.
        g.excludeClipRegion (juce::Rectangle<float> (display.x, display.y, display.width, display.height).toNearestInt());

        DrawBackdrop (g);
        DrawHeader (g);
        DrawButtonIcons (g);
        DrawDisplayBezel (g);
        DrawControlPanel (g);
        // Draws the knobs in knob_table's iteration order; each label is drawn right after its
        // socket.
        for (const auto& [name, knob] : knob_table)
        {
            DrawKnobSocket (g, knob);
            DrawKnobLabel (g, name, knob);
        }
        DrawModeEnds (g);
    }
    // Runs after the saved state has been restored, so the clip once more includes the display.
    DrawDisplayOverlayParts (g);
}
} // namespace artwork
