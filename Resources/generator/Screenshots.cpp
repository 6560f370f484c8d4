#include "Screenshots.h"

#include "editor/Fonts.h"

namespace screenshots
{
namespace
{
// Design units as they are, unscaled; callers multiply by the scale.
juce::Rectangle<float> area (const design_rect_t& r)
{
    return { r.x, r.y, r.width, r.height };
}

// Scales, then rounds each field to an int: {10.3, 20.6, 40, 40} at scale 1.5 becomes {15.45,
// 30.9, 60, 60}, then {15, 31, 60, 60}.
juce::Rectangle<int> pixels (const design_rect_t& r, float scale)
{
    return (area (r) * scale).toNearestInt();
}

/** Frame n of a 9 x 9 film strip, cut as the knob cuts it. */
juce::Image frame_of (const juce::Image& strip, int n)
{
    // Frames run row by row: with 9 per side, frame 40 is column 4, row 4, and frame 80 is the
    // bottom-right cell. Integer division drops any leftover pixels at the right and bottom edges.
    const int side = pack_contents::frames_per_side;
    const int fw = strip.getWidth() / side, fh = strip.getHeight() / side;
    return strip.getClippedImage ({ (n % side) * fw, (n / side) * fh, fw, fh });
}

// Each knob is drawn at its own pixel size at the top-left of its scaled square, so the strips
// must already be rendered at this scale. Knobs without a strip are skipped; a knob with a strip
// but no entry in `frames` makes frames.at throw.
void DrawKnobs (juce::Graphics& g, const pack_images_t& images, float scale, const std::map<std::string, int>& frames)
{
    for (const auto& [name, knob] : knob_table)
    {
        const auto found = images.strips.find (name);
        if (found != images.strips.end())
            g.drawImageAt (frame_of (found->second, frames.at (name)), pixels (knob.Square(), scale).getX(),
                           pixels (knob.Square(), scale).getY());
    }
}

void DrawLogo (juce::Graphics& g, const pack_images_t& images, float scale)
{
    // The logo image is placed at the rounded top-left of its tile and is not resized.
    const auto logo = pixels (pack_contents::tile_rect ("logo"), scale);
    g.drawImageAt (images.logo, logo.getX(), logo.getY());
}

/** The build label as the editor writes it into the background: right-aligned, just below the
    logo tile's top, white at 75 %. */
void DrawBuildLabel (juce::Graphics& g, float scale)
{
    const auto logo = pack_contents::tile_rect ("logo");
    // The box starts one logo width plus 4 units left of the logo and spans two logo widths, so
    // its right edge lies 4 units inside the logo's: a logo at x 700, width 100 gives a box from
    // 596 to 796, 4 below the logo's top and 19.2 tall.
    const juce::Rectangle<float> label ((logo.x - logo.width - 4.0f) * scale, (logo.y + 4.0f) * scale,
                                        2.0f * logo.width * scale, 19.2f * scale);
    const auto box = label.toNearestInt();
    // The font height is then forced to the rounded box height, so the text fills the box at every
    // scale.
    g.setFont (font_for_size (28.8f * scale).withHeight ((float) box.getHeight()));
    g.setColour (juce::Colours::white.withAlpha (0.75f));
    g.drawText ("3f9c2a7e51b04d68e2a1c9f07b35d48e6a2c1f90 VST3", box, juce::Justification::centredRight, false);
}

/** A simple stand-in for the animated display: its background, the reverb disc, the chorus
    dots, the model year and the two-box mono switch, in the display's own colours. */
void DrawDisplayStandIn (juce::Graphics& g, float scale)
{
    const auto f = area (pack_contents::screen_rect()) * scale;
    g.setColour (juce::Colour (0xff101010));
    g.fillRect (f);

    // The motif sits in the lower 92 % of the display; u, a sixth of that height, sizes the dots
    // and the year.
    const auto r = f.withTop (f.getY() + 0.08f * f.getHeight());
    const float u = r.getHeight() / 6.0f;
    const juce::Colour light (0xffd0d0d0);
    const float disc = 0.57f * r.getHeight();
    g.setColour (juce::Colour (0xff101010).interpolatedWith (light, 0.1f));
    g.fillEllipse (juce::Rectangle<float> (disc, disc).withCentre (r.getCentre()));

    // Dot centres at ±0.8 map from [-1, 1] onto q: x lands at 10 % and 90 % of its width, the top
    // row at 10 % of its height, and the bottom row, its 0.8 shrunk to 0.656, at about 83 %.
    const auto q = r.reduced (1.2f * u);
    for (const auto& p : { juce::Point<float> (-0.8f, -0.8f), { -0.8f, 0.8f }, { 0.8f, -0.8f }, { 0.8f, 0.8f } })
    {
        const float x = q.getX() + (p.x + 1.0f) / 2.0f * q.getWidth();
        const float y = q.getY() + ((p.y > 0.0f ? 0.82f * p.y : p.y) + 1.0f) / 2.0f * q.getHeight();
        g.setColour (light.withBrightness (0.7f).withAlpha (0.25f));
        g.fillEllipse (juce::Rectangle<float> (u * 0.9f, u * 0.9f).withCentre ({ x, y }));
    }

    g.setColour (light.withAlpha (0.35f));
    g.setFont (font_for_size (2.0f * u));
    g.drawText ("1978", r.translated (0.0f, 0.06f * u), juce::Justification::centred, false);

    // b is a rounded-up eleventh of the display height (110 pixels give 10); the switch boxes sit
    // on the bottom edge of the inset area, each a twelfth of its height tall.
    const float b = std::ceil (f.getHeight() / 11.0f);
    const juce::Rectangle<float> inner (f.getX() + 0.5f * b, f.getY() + 1.85f * b, f.getWidth() - b, f.getHeight() - 2.2f * b);
    const float qw = inner.getWidth() / 9.0f, h = inner.getHeight() / 12.0f, y = inner.getBottom() - h, half = inner.getWidth() / 2.0f;
    // Both boxes stop 1.75 ninths from their outer side and a quarter ninth from the middle, so
    // they mirror each other about the centre.
    const juce::Rectangle<float> left (inner.getX() + 1.75f * qw, y, half - 2.0f * qw, h);
    const juce::Rectangle<float> right (inner.getX() + half + 0.25f * qw, y, inner.getWidth() - half - 2.0f * qw, h);
    g.setFont (font_for_size (h));
    g.setColour (light);
    // The left box is filled light with dark text; the right one gets a translucent dark fill, a
    // light outline and light text.
    g.fillRect (left);
    g.setColour (juce::Colour (0xff101010));
    g.drawText ("normal", left, juce::Justification::centred, false);
    g.setColour (juce::Colour (0xbf101010));
    g.fillRect (right);
    g.setColour (light);
    g.drawRect (right, 1.0f);
    g.drawText ("weird mono", right, juce::Justification::centred, false);
}

/** The label the screen writes over the top of the display, in the strip face. */
void DrawLabelStrip (juce::Graphics& g, float scale)
{
    const auto display = area (pack_contents::screen_rect()) * scale;
    g.setFont (strip_font().withHeight (28.8f * scale));
    g.setColour (juce::Colour (0xfff0f0f0));
    // screen_table.at throws if the id is missing; the 2 pixel drop below the display's top is the
    // same at every scale.
    g.drawText (screen_table.at ("chorus.s").label, display.getX(), display.getY() + 2.0f, display.getWidth(), 48.0f * scale,
                juce::Justification::centred, false);
}

/** The value a hovered knob writes over its middle, in the knob's two text colours. */
void DrawHoverValue (juce::Graphics& g, const std::string& name, const char* value, float scale)
{
    // The same test as palette::value_text_is_dark picks the colours: the text is drawn twice,
    // first offset half a pixel left and down as a shadow, then in place; a light knob gets black
    // text over a shadow at lightness 0.8, a dark knob white text over black.
    const auto& knob = knob_table.at (name);
    const auto colour = juce::Colour (knob.colour).brighter (0.2f);
    const bool darkText = colour.getBrightness() >= 0.5f;
    const auto square = area (knob.Square()) * scale;
    g.setFont (font_for_size (24.0f * scale));
    g.setColour (darkText ? colour.withLightness (0.8f) : juce::Colours::black);
    g.drawText (value, square.translated (-0.5f, 0.5f), juce::Justification::centred, false);
    g.setColour (darkText ? juce::Colours::black : juce::Colours::white);
    g.drawText (value, square, juce::Justification::centred, false);
}

void DrawHelpLine (juce::Graphics& g, float scale)
{
    g.setFont (font_for_size (28.8f * scale));
    g.setColour (juce::Colour (0xf0e0e0e0));
    // The box is fixed in design units and the text hugs its bottom-left corner.
    g.drawText ("Controls intensity of the chorus.", (juce::Rectangle<float> (12, 948, 432, 120) * scale).toNearestInt(),
                juce::Justification::bottomLeft, false);
}

juce::Image Canvas (const juce::Image& ui)
{
    // A cleared ARGB image the size of the background, so every picture matches it.
    return juce::Image (juce::Image::ARGB, ui.getWidth(), ui.getHeight(), true, juce::SoftwareImageType());
}

bool Save (const juce::Image& image, const juce::File& file)
{
    // Removed first because a JUCE FileOutputStream writes after any existing content; false when
    // the stream cannot open or the PNG write fails.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace

bool Write (const juce::File& folder, const pack_contents::group_t& group, const pack_images_t& images)
{
    // createDirectory also succeeds when the folder already exists.
    if (! folder.createDirectory().wasOk())
        return false;
    const float scale = group.scale;
    const juce::String prefix (group.prefix);

    for (const int frame : { 0, 40, 80 })
    {
        auto canvas = Canvas (images.ui);
        {
            // The Graphics lives in its own scope, so it is destroyed and its drawing has ended
            // before the canvas is saved.
            juce::Graphics g (canvas);
            // A checkerboard shows where the background lets the display through.
            const int cell = juce::roundToInt (24.0f * scale);
            // Cells are 24 design units rounded to pixels, e.g. 48 at scale 2; the parity of cell
            // column plus cell row alternates the two colours.
            for (int y = 0; y < canvas.getHeight(); y += cell)
                for (int x = 0; x < canvas.getWidth(); x += cell)
                {
                    g.setColour ((x / cell + y / cell) % 2 == 0 ? juce::Colour (0xff6a3d6a) : juce::Colour (0xff3d2a3d));
                    g.fillRect (x, y, cell, cell);
                }
            g.drawImageAt (images.ui, 0, 0);
            // Every knob gets the same frame, so each picture shows the whole set at one position.
            std::map<std::string, int> frames;
            for (const auto& entry : knob_table)
                frames[entry.first] = frame;
            DrawKnobs (g, images, scale, frames);
            DrawLogo (g, images, scale);
        }
        if (! Save (canvas, folder.getChildFile ("art_" + prefix + "_frame" + juce::String (frame) + ".png")))
            return false;
    }

    auto mock = Canvas (images.ui);
    {
        juce::Graphics g (mock);
        DrawDisplayStandIn (g, scale);
        // The label is drawn into a copy so images.ui, which the other pictures reuse, stays
        // unmarked.
        auto background = images.ui.createCopy();
        {
            juce::Graphics bg (background);
            DrawBuildLabel (bg, scale);
        }
        g.drawImageAt (background, 0, 0);
        DrawLabelStrip (g, scale);
        // These names must cover every knob that has a strip, since DrawKnobs looks each one up
        // with at.
        DrawKnobs (g, images, scale, { { "chorus.grit", 12 }, { "chorus.mix", 56 }, { "chorus.mode", 20 }, { "chorus.tone", 40 }, { "reverb.mix", 32 } });
        DrawLogo (g, images, scale);
        DrawHoverValue (g, "chorus.mix", "70.0", scale);
        DrawHoverValue (g, "chorus.grit", "15.0", scale);
        DrawHelpLine (g, scale);
    }
    // Close-ups of the parts with the finest detail, at the size that shows most of it.
    if (scale > 1.0f)
    {
        // Regions are in design units, 864 wide, and are scaled to pixels before cutting from the
        // finished mock.
        struct detail_t { const char* name; juce::Rectangle<float> area; };
        for (const auto& detail : { detail_t { "header", { 0, 0, 864, 240 } }, detail_t { "controls", { 0, 720, 864, 240 } },
                                    detail_t { "footer", { 0, 920, 864, 160 } } })
            if (! Save (mock.getClippedImage ((detail.area * scale).toNearestInt()),
                        folder.getChildFile ("detail_" + prefix + "_" + detail.name + ".png")))
                return false;
    }
    // && stops early: the logo is not written when the mock fails.
    return Save (mock, folder.getChildFile ("mock_" + prefix + ".png"))
        && Save (images.logo, folder.getChildFile ("logo_" + prefix + ".png"));
}
} // namespace screenshots
