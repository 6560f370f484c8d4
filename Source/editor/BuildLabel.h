#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

/** The plug-in format this module was loaded as: "VST3", "AU", "AUv3", "AAX", "App", or empty. */
std::string wrapper_name();

/** The build identifier and the format, e.g. "<40 hex digits> VST3". */
std::string build_label_text();

/** Writes `build_label_text` in white at 75 % just below the logo's top, right-aligned 4 design
    units from the design's right edge. `imageScale` is image pixels per design unit of the
    picture `g` draws into. */
void draw_build_label (juce::Graphics& g, float imageScale);
