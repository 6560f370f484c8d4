#pragma once

#include <juce_graphics/juce_graphics.h>

/** Moves the display's real pointer as a mouse would (an input event, not a warp), so the
    windows under it see it enter. Screen coordinates. */
void MovePointerTo (juce::Point<int> screenPosition);
