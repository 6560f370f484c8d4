/*
 * Paints the display screen from one snapshot, and each earlier case returns before the later
 * ones: an error code shows the red mute panel, bypass shows a banner, two zero mixes show the
 * info text, and otherwise the reverb disc, the four chorus dots, the model years, the hover
 * banner and the mode switch are drawn in that order, each over the one before. Sizes come from
 * `unit`, a sixth of the picture area's height below the label strip.
 */
#include "editor/display/Banner.h"
#include "editor/display/InnerArea.h"
#include "editor/display/ModeSwitch.h"
#include "editor/display/ModelVisuals.h"
#include "editor/display/MuteMessage.h"
#include "editor/Fonts.h"
#include "processor/ZelthAudioProcessor.h"

#include <algorithm>

namespace
{
// Shown instead of the models when both mixes are at zero, where the picture would be empty.
const char* const info_text =
    "ZELTH includes two chorus models and a reverb from the many 1970s-inspired phaser, formant, chorus and "
    "reverb processors in our full release, VORANTIS.\n\nclick the top-left 'upgrade' button to learn more "
    "about VORANTIS, KESTUVAN, and our other plug-in releases.\n\nthanks! --quillarbor";

// Insets by 10 % of the width and 12.5 % of the height on each side, then moves down by 10 % of
// the height; e.g. r of 400 x 300 gives a 320 x 225 box whose top is 67.5 below r's top, used as
// the first line's baseline by drawMultiLineText.
void draw_info_text (juce::Graphics& g, juce::Rectangle<float> r, float unit)
{
    const auto t = r.reduced (0.1f * r.getWidth(), 0.125f * r.getHeight())
                       .translated (0.0f, 0.1f * r.getHeight())
                       .toNearestInt();
    g.setFont (font_for_size (0.4f * unit));
    g.setColour (juce::Colour (0xffffffff));
    g.drawMultiLineText (info_text, t.getX(), t.getY(), t.getWidth(), juce::Justification::centred, 0.0f);
}
} // namespace

void ZelthAudioProcessor::Graphics::Paint (juce::Graphics& g, const juce::Rectangle<int> area, bool mouseOver) const
{
    // Grey level 16, or 32 while the snapshot's mouse_over is set, so the background lightens
    // under the pointer.
    const auto grey = static_cast<juce::uint8> ((mouse_over ? 2 : 1) * 16);
    const juce::Colour background { grey, grey, grey };
    // Weird mono tints the accent; in normal mode `middle` equals the plain light grey, halfway
    // between two equal colours.
    const juce::Colour accent { inverted_mono ? 0xff9fbfdfu : 0xffd0d0d0u };
    const juce::Colour middle = juce::Colour (0xffd0d0d0).interpolatedWith (accent, 0.5f);
    const auto f = area.toFloat();

    g.setColour (background);
    g.fillRect (area);

    // The mute panel is checked before bypass, so an error always shows even while bypassed.
    if (error_code != 0)
    {
        draw_mute_message (g, area, error_code);
        return;
    }
    if (bypassed)
    {
        draw_banner (g, f, "all processing bypassed");
        return;
    }

    // The top 8 % lies under the screen's label strip.
    const auto r = f.withTop (0.08f * static_cast<float> (area.getHeight()));
    // E.g. an area of height 250 at the origin: r starts at 20, is 230 high, and unit is about
    // 38.3.
    const float unit = r.getHeight() / 6.0f;

    // Both mixes below 1e-5 count as zero, where the disc would be faint and the dots tiny.
    if (chorus_mix < 1e-5f && reverb_mix < 1e-5f)
    {
        draw_info_text (g, r, unit);
        return;
    }

    // The reverb: a disc that grows and lightens with the mix.
    g.setColour (background.interpolatedWith (middle, 0.2f * reverb_mix));
    // Diameter runs from 54 % of the picture height at mix 0 to 60 % at mix 1, and the colour
    // moves at most 20 % of the way from the background toward `middle`.
    const float disc = (0.54f + 0.06f * reverb_mix) * r.getHeight();
    g.fillEllipse (r.getX() + (r.getWidth() - disc) / 2.0f, r.getY() + (r.getHeight() - disc) / 2.0f, disc, disc);

    // The chorus: four dots gliding between the two models' shapes, drawn in toward the centre
    // and shrunk as the mix falls.
    const auto points = interpolate_points (find_model_visuals (quillarbor::EnsembleModel::m1978_a),
                                            find_model_visuals (quillarbor::EnsembleModel::m1974_s), chorus_mode);
    const auto q = r.reduced (1.2f * unit);
    const auto centre = q.getCentre();
    const float m = chorus_mix;
    for (const auto& point : points)
    {
        const float px = q.getX() + (point.x + 1.0f) / 2.0f * q.getWidth();
        // Dots below the centre (positive y) keep 82 % of their offset; e.g. 0.95 becomes 0.779.
        const float y = point.y > 0.0f ? 0.82f * point.y : point.y;
        const float py = q.getY() + (y + 1.0f) / 2.0f * q.getHeight();
        // At mix 1 the size is 0.7·unit·s + unit (about 65 px for s = 1, unit 38.3); at mix 0
        // every dot shrinks to 2 px.
        const float d = (0.7f * unit * point.s + unit - 2.0f) * m + 2.0f;
        // The dot is placed at mid + (p − mid)·m, so at mix 0 it sits halfway to the centre and at
        // mix 1 on its point.
        const float mx = (centre.x + px) / 2.0f;
        const float my = (centre.y + py) / 2.0f;
        // Alpha is ((k − 0.1)·m + 0.1)·0.3: 0.03 at mix 0, 0.3·k at mix 1.
        g.setColour (accent.withBrightness (0.7f).withAlpha (((point.k - 0.1f) * m + 0.1f) * 0.3f));
        g.fillEllipse (mx + (px - mx) * m - d / 2.0f, my + (py - my) * m - d / 2.0f, d, d);
    }

    // The model years, cross-faded by the mode.
    g.setFont (font_for_size (2.0f * unit));
    g.setColour (accent);
    const juce::Rectangle<float> years { r.getX(), r.getY() + 0.06f * unit, r.getWidth(), r.getHeight() };
    // The two opacities add up to 0.5·m, so the years cross-fade at a constant total strength.
    g.setOpacity (0.5f * m * (1.0f - chorus_mode));
    g.drawText ("1978", years, juce::Justification::centred, false);
    g.setOpacity (0.5f * m * chorus_mode);
    g.drawText ("1974", years, juce::Justification::centred, false);

    if (mouseOver)
        draw_banner (g, f, "click for alt. mode");

    // Drawn last so the switch stays readable over the dots and the banner; its left box is lit
    // while inverted_mono is false.
    draw_mode_switch (g, display_inner_area (f), "normal", "weird mono", inverted_mono);
}
