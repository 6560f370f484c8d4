/*
 * Draws pictures in design units: a background with header and footer bands, button wells with
 * small vector icons, a gridded display frame and a ticked well for each knob, plus a two-wave
 * logo and the moving part of a knob frame. DrawBackground walks a fixed table that pairs each
 * button rectangle with an icon function. It paints each well before its icon, then the screen
 * frame and every knob well. The helpers share the ink, dim_ink and panel colours and the start
 * and end angles, so the knob ticks and the knob frame's arc and pointer follow the same
 * 270-degree sweep.
 */
#include "Artwork.h"

namespace artwork
{
namespace
{
using pack_contents::rect_t;

// JUCE measures these angles clockwise from twelve o'clock, so the sweep from start_angle to
// end_angle is 1.5 pi and passes over the top.
constexpr float start_angle = -0.75f * juce::MathConstants<float>::pi; // 7:30, the minimum
constexpr float end_angle = 0.75f * juce::MathConstants<float>::pi;    // 4:30, the maximum

const juce::Colour ink { 0xffc9ccd1 };
const juce::Colour dim_ink { 0xff3a3f48 };
const juce::Colour panel { 0xff1b1e23 };

// Copies the table rectangle field by field, keeping the x, y, w, h order.
juce::Rectangle<float> area (const rect_t& r)
{
    return { r.x, r.y, r.w, r.h };
}

// Angle 0 points straight up and angles grow clockwise, so radius 14 at pi / 2 lands 14 units
// right of the centre.
juce::Point<float> on_circle (juce::Point<float> centre, float radius, float angle)
{
    return centre.getPointOnCircumference (radius, angle);
}

void DrawButtonWell (juce::Graphics& g, const rect_t& r)
{
    // The 2-unit inset keeps the 1-unit outline inside the button's rectangle.
    const auto box = area (r).reduced (2.0f);
    g.setColour (panel);
    g.fillRoundedRectangle (box, 8.0f);
    g.setColour (dim_ink);
    g.drawRoundedRectangle (box, 8.0f, 1.0f);
}

void DrawPresetsIcon (juce::Graphics& g, juce::Rectangle<float> box)
{
    g.setColour (ink);
    // The offsets are fixed units from the box's corner rather than fractions of it: bars 20 by 3
    // with tops at 15, 23 and 31.
    for (int line = 0; line < 3; ++line)
        g.fillRoundedRectangle (box.getX() + 14, box.getY() + 15 + 8.0f * (float) line, 20, 3, 1.5f);
}

void DrawBypassIcon (juce::Graphics& g, juce::Rectangle<float> box)
{
    const auto c = box.getCentre();
    juce::Path arc;
    // The arc runs clockwise from 0.22 pi to 1.78 pi, leaving a gap of 0.44 pi at twelve o'clock.
    // The stroke below fills that gap, from 14 to 2 units above the centre.
    arc.addCentredArc (c.x, c.y, 11, 11, 0, 0.22f * juce::MathConstants<float>::pi,
                       1.78f * juce::MathConstants<float>::pi, true);
    g.setColour (ink);
    g.strokePath (arc, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.drawLine (c.x, c.y - 14, c.x, c.y - 2, 3.0f);
}

void DrawUpgradeIcon (juce::Graphics& g, juce::Rectangle<float> box)
{
    juce::Path star;
    // Five points with an inner radius of 5.5 and an outer radius of 13.
    star.addStar (box.getCentre(), 5, 5.5f, 13.0f, 0.0f);
    g.setColour (ink);
    g.fillPath (star);
}

void DrawSettingsIcon (juce::Graphics& g, juce::Rectangle<float> box)
{
    const auto c = box.getCentre();
    g.setColour (ink);
    for (int tooth = 0; tooth < 8; ++tooth)
    {
        // One spoke every pi / 4, from radius 8 to 14. The 22-unit disc covers the spokes out to
        // radius 11, so 3 units of each tooth show. The hole is painted in the panel colour, so it
        // is not transparent.
        const float angle = (float) tooth * juce::MathConstants<float>::pi / 4.0f;
        g.drawLine (juce::Line<float> (on_circle (c, 8, angle), on_circle (c, 14, angle)), 4.0f);
    }
    g.fillEllipse (juce::Rectangle<float> (22, 22).withCentre (c));
    g.setColour (panel);
    g.fillEllipse (juce::Rectangle<float> (8, 8).withCentre (c));
}

void DrawHelpIcon (juce::Graphics& g, juce::Rectangle<float> box)
{
    const auto c = box.getCentre();
    juce::Path hook;
    // The hook is centred 5 units above the middle and runs clockwise from nine o'clock over the
    // top to 0.75 pi. lineTo then continues the same sub-path down into the stem, and a dot sits
    // 11 units below the centre.
    hook.addCentredArc (c.x, c.y - 5, 7, 7, 0, -0.5f * juce::MathConstants<float>::pi,
                        0.75f * juce::MathConstants<float>::pi, true);
    hook.lineTo (c.x, c.y + 5);
    g.setColour (ink);
    g.strokePath (hook, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.fillEllipse (juce::Rectangle<float> (4, 4).withCentre ({ c.x, c.y + 11 }));
}

void DrawScreenFrame (juce::Graphics& g)
{
    const auto box = area (pack_contents::screen);
    g.setColour (juce::Colour (0xff07080a));
    g.fillRoundedRectangle (box, 6.0f);

    // A faint grid, as on a measuring display.
    g.setColour (juce::Colour (0xff12151a));
    // Grid lines every 48 units. Vertical lines start 48 in and run from under the top strip to 4
    // above the bottom. Horizontal lines start at 96, one step below the strip's separator line.
    // The strict comparisons leave no line on the right or bottom edge.
    for (float x = box.getX() + 48; x < box.getRight(); x += 48)
        g.drawVerticalLine ((int) x, box.getY() + 48, box.getBottom() - 4);
    for (float y = box.getY() + 96; y < box.getBottom(); y += 48)
        g.drawHorizontalLine ((int) y, box.getX() + 4, box.getRight() - 4);

    g.setColour (juce::Colour (0xff2a2e36));
    g.drawRoundedRectangle (box, 6.0f, 2.0f);
    g.drawHorizontalLine ((int) box.getY() + 48, box.getX(), box.getRight());
}

void DrawKnobWell (juce::Graphics& g, const pack_contents::knob_t& knob)
{
    const juce::Point<float> c { knob.centre_x, knob.centre_y };
    g.setColour (juce::Colour (0xff0e1013));
    g.fillEllipse (juce::Rectangle<float> (2 * knob.radius + 12, 2 * knob.radius + 12).withCentre (c));

    // Scale ticks just outside the knob, minimum to maximum.
    g.setColour (dim_ink);
    // Eleven ticks, 0 to 10 inclusive, put one at each end. Tick 5 gives start_angle + 1.5 pi *
    // 0.5 = 0, straight up.
    for (int tick = 0; tick <= 10; ++tick)
    {
        const float angle = start_angle + (end_angle - start_angle) * (float) tick / 10.0f;
        g.drawLine (juce::Line<float> (on_circle (c, knob.radius + 9, angle), on_circle (c, knob.radius + 15, angle)), 2.0f);
    }
}
} // namespace

// Later steps paint over earlier ones: the full gradient, the header band (0 to 96) and footer
// band (744 to 936) with their edge lines, the buttons, the screen and the knob wells.
void DrawBackground (juce::Graphics& g)
{
    const float w = pack_contents::design_width, h = pack_contents::design_height;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff181a1f), 0, 0, juce::Colour (0xff0b0c0f), 0, h, false));
    g.fillRect (0.0f, 0.0f, w, h);

    g.setColour (juce::Colour (0xff121419));
    g.fillRect (0.0f, 0.0f, w, 96.0f);
    g.fillRect (0.0f, 744.0f, w, 192.0f);
    g.setColour (juce::Colour (0xff23262d));
    g.drawHorizontalLine (96, 0, w);
    g.drawHorizontalLine (744, 0, w);
    g.drawHorizontalLine (936, 0, w);

    // place refers to the table's rectangle. The braced list keeps these small structs alive for
    // the whole loop.
    struct button_t { const rect_t& place; void (*icon) (juce::Graphics&, juce::Rectangle<float>); };
    for (const auto& button : { button_t { pack_contents::presets_button, DrawPresetsIcon },
                                button_t { pack_contents::bypass_button, DrawBypassIcon },
                                button_t { pack_contents::upgrade_button, DrawUpgradeIcon },
                                button_t { pack_contents::settings_button, DrawSettingsIcon },
                                button_t { pack_contents::help_button, DrawHelpIcon } })
    {
        DrawButtonWell (g, button.place);
        button.icon (g, area (button.place));
    }

    DrawScreenFrame (g);
    for (const auto& knob : pack_contents::knobs)
        DrawKnobWell (g, knob);
}

void DrawLogo (juce::Graphics& g)
{
    // Draws at the origin, not at the logo's place, inset 24 units left and right and 22 top and
    // bottom.
    const auto box = juce::Rectangle<float> (0, 0, pack_contents::logo.w, pack_contents::logo.h).reduced (24.0f, 22.0f);
    const juce::Colour accent { 0xff41c5e9 };

    // Two voices drifting apart and together: the ensemble, as a mark.
    for (int voice = 0; voice < 2; ++voice)
    {
        juce::Path wave;
        const float phase = voice == 0 ? 0.0f : 0.9f;
        // 97 samples (0 to 96 inclusive), so the last one reaches the right edge. The curve makes
        // three full cycles across the width. An amplitude of 0.38 of the height keeps the peaks
        // inside the box.
        for (int step = 0; step <= 96; ++step)
        {
            const float t = (float) step / 96.0f;
            const float x = box.getX() + t * box.getWidth();
            const float y = box.getCentreY() + 0.38f * box.getHeight() * std::sin (phase + t * 3.0f * juce::MathConstants<float>::twoPi);
            if (step == 0)
                wave.startNewSubPath (x, y);
            else
                wave.lineTo (x, y);
        }
        // The second wave, shifted by 0.9 radians, is drawn at 45 % alpha so the two read as
        // separate voices.
        g.setColour (voice == 0 ? accent : accent.withAlpha (0.45f));
        g.strokePath (wave, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

// The frame is drawn in a square of side 2r with its centre at (r, r), so the caller positions it.
// position maps linearly to the angle: 0.5 gives angle 0, pointer straight up.
void DrawKnobFrame (juce::Graphics& g, const pack_contents::knob_t& knob, float position)
{
    const float r = knob.radius;
    const juce::Point<float> c { r, r };
    const juce::Colour accent { knob.colour };
    const float angle = start_angle + (end_angle - start_angle) * position;

    juce::Path track;
    // The track radius is 0.88r and the stroke is 0.09r, so the outer edge at 0.925r stays inside
    // the square.
    track.addCentredArc (c.x, c.y, 0.88f * r, 0.88f * r, 0, start_angle, end_angle, true);
    g.setColour (juce::Colour (0xff2a2d33));
    g.strokePath (track, juce::PathStrokeType (0.09f * r, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // At position 0 the arc would start and end at the same angle, so the track is left unlit.
    if (position > 0.0f)
    {
        juce::Path value;
        value.addCentredArc (c.x, c.y, 0.88f * r, 0.88f * r, 0, start_angle, angle, true);
        g.setColour (accent);
        g.strokePath (value, juce::PathStrokeType (0.09f * r, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // The body's radius is 0.72r, inside the track's inner edge at 0.835r, so a gap shows between
    // them.
    const auto body = juce::Rectangle<float> (1.44f * r, 1.44f * r).withCentre (c);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a3e46), c.x, body.getY(),
                                             juce::Colour (0xff16181c), c.x, body.getBottom(), false));
    g.fillEllipse (body);
    g.setColour (juce::Colour (0xff0a0b0d));
    g.drawEllipse (body, 0.03f * r);

    g.setColour (juce::Colour (0xffeceff2));
    g.drawLine (juce::Line<float> (on_circle (c, 0.28f * r, angle), on_circle (c, 0.64f * r, angle)), 0.08f * r);
}
} // namespace artwork
