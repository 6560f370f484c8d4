#include "Artwork.h"
#include "Palette.h"

namespace artwork
{
namespace
{
void StrokeArc (juce::Graphics& g, juce::Point<float> c, float radius, float from, float to, float width)
{
    juce::Path arc;
    arc.addCentredArc (c.x, c.y, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

void DrawKnobFrame (juce::Graphics& g, const knob_def_t& knob, float position)
{
    const float r = knob.radius;
    const juce::Point<float> c { r, r };
    const auto lit = palette::lit_accent (knob);
    const float angle = palette::knob_angle (position);
    const float ringRadius = 0.84f * r, ringWidth = 0.085f * r;

    // The value ring: a groove over the whole range, lit from the minimum up to the value.
    g.setColour (palette::groove);
    StrokeArc (g, c, ringRadius, palette::start_angle, palette::end_angle, ringWidth);
    if (position > 0.0f)
    {
        g.setColour (lit.withAlpha (0.22f));
        StrokeArc (g, c, ringRadius, palette::start_angle, angle, 2.2f * ringWidth);
        g.setColour (lit);
        StrokeArc (g, c, ringRadius, palette::start_angle, angle, ringWidth);
    }

    // The cap's soft shadow.
    const float capRadius = 0.64f * r;
    for (int layer = 0; layer < 4; ++layer)
    {
        const float spread = 0.03f * r * (float) (4 - layer);
        g.setColour (juce::Colours::black.withAlpha (0.16f));
        g.fillEllipse (juce::Rectangle<float> (2.0f * (capRadius + spread), 2.0f * (capRadius + spread))
                           .withCentre (c.translated (0.0f, 0.06f * r)));
    }
    // A dark turned skirt under a top in the knob's colour, where the value text shows.
    const auto body = juce::Rectangle<float> (2.0f * capRadius, 2.0f * capRadius).withCentre (c);
    g.setGradientFill ({ juce::Colour (0xff4a4e57), c.x, body.getY(), juce::Colour (0xff16181c), c.x, body.getBottom(), false });
    g.fillEllipse (body);
    g.setColour (juce::Colour (0xff08090b));
    g.drawEllipse (body, 0.02f * r);

    const auto cap = palette::cap_colour (knob);
    const auto top = body.reduced (0.13f * r);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillEllipse (top.translated (0.0f, 0.025f * r).expanded (0.01f * r));
    g.setGradientFill ({ cap.brighter (0.2f), c.x, top.getY(), cap.darker (0.35f), c.x, top.getBottom(), false });
    g.fillEllipse (top);
    g.setGradientFill ({ juce::Colours::white.withAlpha (0.35f), c.x, top.getY(), juce::Colours::white.withAlpha (0.0f), c.x, top.getCentreY(), false });
    g.drawEllipse (top.reduced (0.01f * r), 0.02f * r);

    // The pointer on the top, short of the middle where the value text goes, and a bright tip
    // on the ring at the value.
    const auto pointerColour = palette::value_text_is_dark (knob) ? juce::Colour (0xff14161a) : juce::Colour (0xfff1f3f5);
    juce::Path pointer;
    pointer.startNewSubPath (c.getPointOnCircumference (0.27f * r, angle));
    pointer.lineTo (c.getPointOnCircumference (0.45f * r, angle));
    g.setColour (pointerColour);
    g.strokePath (pointer, juce::PathStrokeType (0.07f * r, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (position > 0.0f ? juce::Colour (0xfffafbfc) : palette::quiet_ink);
    g.fillEllipse (juce::Rectangle<float> (0.11f * r, 0.11f * r).withCentre (c.getPointOnCircumference (ringRadius, angle)));
}
} // namespace artwork
