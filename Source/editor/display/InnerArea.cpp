/*
 * Derives the mode switch's rectangle from the display area, with margins in steps of the area's
 * height / 11, rounded up.
 */
#include "editor/display/InnerArea.h"

#include <algorithm>
#include <cmath>

juce::Rectangle<float> display_inner_area (juce::Rectangle<float> area) noexcept
{
    const float b = std::ceil (area.getHeight() / 11.0f);
    return { area.getX() + 0.5f * b,
             area.getY() + 1.85f * b,
             std::max (0.0f, area.getWidth() - b),
             std::max (0.0f, area.getHeight() - 2.2f * b) };
}
