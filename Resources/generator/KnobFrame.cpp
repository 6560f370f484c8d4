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

    // The cap: a soft shadow, a turned body lit from above and a slightly sunken face.
    const float capRadius = 0.64f * r;
    for (int layer = 0; layer < 4; ++layer)
    {
        const float spread = 0.03f * r * (float) (4 - layer);
        g.setColour (juce::Colours::black.withAlpha (0.16f));
        g.fillEllipse (juce::Rectangle<float> (2.0f * (capRadius + spread), 2.0f * (capRadius + spread))
                           .withCentre (c.translated (0.0f, 0.06f * r)));
    }
    const auto body = juce::Rectangle<float> (2.0f * capRadius, 2.0f * capRadius).withCentre (c);
    g.setGradientFill ({ juce::Colour (0xff4a4e57), c.x, body.getY(), juce::Colour (0xff17191d), c.x, body.getBottom(), false });
    g.fillEllipse (body);
    const auto face = body.reduced (0.1f * r);
    g.setGradientFill ({ juce::Colour (0xff23262c), c.x, face.getY(), juce::Colour (0xff31353c), c.x, face.getBottom(), false });
    g.fillEllipse (face);
    g.setColour (lit.withAlpha (0.28f));
    g.drawEllipse (body.reduced (0.01f * r), 0.025f * r);
    g.setColour (juce::Colour (0xff08090b));
    g.drawEllipse (body, 0.02f * r);

    // The pointer runs from the face to the rim, where a bright tip marks the value.
    juce::Path pointer;
    pointer.startNewSubPath (c.getPointOnCircumference (0.34f * r, angle)); // clear of the value text in the middle
    pointer.lineTo (c.getPointOnCircumference (capRadius - 0.1f * r, angle));
    g.setColour (juce::Colour (0xfff1f3f5));
    g.strokePath (pointer, juce::PathStrokeType (0.075f * r, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (position > 0.0f ? juce::Colour (0xfffafbfc) : palette::quiet_ink);
    g.fillEllipse (juce::Rectangle<float> (0.11f * r, 0.11f * r).withCentre (c.getPointOnCircumference (ringRadius, angle)));
}
} // namespace artwork
