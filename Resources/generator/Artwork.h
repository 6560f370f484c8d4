#pragma once

#include "PackContents.h"

#include <juce_graphics/juce_graphics.h>

/** Plain art for the image pack, drawn in design units; the caller scales the graphics. */
namespace artwork
{
/** The whole editor: background, button icons, the display's frame, the knob wells. */
void DrawBackground (juce::Graphics& g);

/** The logo tile's picture, in a 384 x 96 area at the origin. */
void DrawLogo (juce::Graphics& g);

/** One film-strip frame of a knob in a square of 2 x radius at the origin; `position` runs
    from 0 (minimum, frame 0) to 1 (maximum, frame 80). */
void DrawKnobFrame (juce::Graphics& g, const pack_contents::knob_t& knob, float position);
} // namespace artwork
