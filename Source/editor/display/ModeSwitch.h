#pragma once

#include <juce_graphics/juce_graphics.h>

/** Two boxes along the bottom of `inner`: the left one lit while `state` is false, the right
    one while it is true. */
void draw_mode_switch (juce::Graphics& g, juce::Rectangle<float> inner, const juce::String& leftText,
                       const juce::String& rightText, bool state);
