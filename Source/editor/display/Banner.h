#pragma once

#include <juce_graphics/juce_graphics.h>

/** A dark band across the middle of the display's picture area with one line of text. */
void draw_banner (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text);
