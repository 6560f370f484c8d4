#pragma once

#include <juce_graphics/juce_graphics.h>

/** The part of the display area that the mode switch is laid out in: margins in whole steps
    of b, the smallest whole number not below the area's height / 11. */
juce::Rectangle<float> display_inner_area (juce::Rectangle<float> area) noexcept;
