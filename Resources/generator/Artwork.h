#pragma once

#include "PackContents.h"

#include <juce_graphics/juce_graphics.h>

/** The pack's pictures, drawn in design units; the caller scales the graphics. */
namespace artwork
{
/** The whole editor: header with the product's name and the button icons, the display's frame
    and label strip, the control panel with each knob's socket and label, the footer. Opaque
    everywhere but inside the display, where the animated picture shows through. */
void DrawBackground (juce::Graphics& g);

/** The five button icons, each in its tile's rectangle (the tiles are transparent hot spots). */
void DrawButtonIcons (juce::Graphics& g);

/** The maker's wordmark in a 384 x 96 area at the origin; transparent around the letters, so
    the background and the build label above the letters show through. */
void DrawLogo (juce::Graphics& g);

/** The moving part of one film-strip frame of a knob, in its square (2 x radius) at the origin,
    over the piece of background that the caller has already put there; `position` runs from
    0 (minimum, frame 0) to 1 (maximum, frame 80). */
void DrawKnobFrame (juce::Graphics& g, const knob_def_t& knob, float position);
} // namespace artwork
