/*
 * Draws the two-box mode switch: draw_mode_switch places both boxes in the bottom twelfth of the
 * inner area, and draw_box paints each one either lit (a light fill with dark text) or dim (a
 * translucent dark fill with a light outline and light text).
 */
#include "editor/display/ModeSwitch.h"

#include "editor/Fonts.h"

#include <algorithm>

namespace
{
const juce::Colour dark { 0xff101010 };
const juce::Colour light { 0xffd0d0d0 };

void draw_box (juce::Graphics& g, juce::Rectangle<float> box, const juce::String& text, bool active)
{
    if (active)
    {
        g.setColour (light);
        g.fillRect (box);
        g.setColour (dark);
    }
    else
    {
        // Dimmed rather than opaque, so the dots behind still show through.
        g.setColour (dark.withAlpha ((juce::uint8) 0xbf));
        g.fillRect (box);
        g.setColour (light);
        g.drawRect (box, 1.0f);
    }
    g.drawText (text, box, juce::Justification::centred, false);
}
} // namespace

void draw_mode_switch (juce::Graphics& g, juce::Rectangle<float> inner, const juce::String& leftText,
                       const juce::String& rightText, bool state)
{
    // E.g. width 360: q is 40 and half is 180, so the left box starts 70 in and the right box 190
    // in, each 100 wide.
    const float q = inner.getWidth() / 9.0f;
    const float h = std::min (inner.getHeight(), inner.getHeight() / 12.0f);
    const float y = inner.getY() + inner.getHeight() - h;
    const float half = std::min (inner.getWidth(), inner.getWidth() / 2.0f);

    const juce::Rectangle<float> left { inner.getX() + 1.75f * q, y, std::max (0.0f, half - 2.0f * q), h };
    const juce::Rectangle<float> right { inner.getX() + half + 0.25f * q, y,
                                         std::max (0.0f, inner.getWidth() - half - 2.0f * q), h };

    g.setFont (font_for_size (h));
    // Opposite flags, so only one box is lit.
    draw_box (g, left, leftText, ! state);
    draw_box (g, right, rightText, state);
}
