#include "editor/display/Banner.h"

#include "editor/Fonts.h"

#include <algorithm>

void draw_banner (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text)
{
    // The picture area starts 8 % down (the label strip covers the top); centre on what is left.
    const float t = area.getY() + 0.08f * area.getHeight();
    const float h = area.getHeight() - t;

    g.setColour (juce::Colour (0xff101010));
    g.fillRect (juce::Rectangle<float> { area.getX(), t + 0.5f * h - 0.11f * h, area.getWidth(), 0.22f * h });

    g.setFont (font_for_size (0.12f * h));
    g.setColour (juce::Colour (0xffffffff));
    g.drawText (text,
                juce::Rectangle<float> { area.getX() + 0.05f * h, t + 0.05f * h,
                                         std::max (0.0f, area.getWidth() - 0.1f * h), std::max (0.0f, h - 0.1f * h) },
                juce::Justification::centred, false);
}
