#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The real display, seen and moved from outside the program's own windows.

/** Moves the display's real pointer as a mouse would (an input event, not a warp), so the
    windows under it see it enter. Screen coordinates. */
void MovePointerTo (juce::Point<int> screenPosition);

/** Presses and releases the real pointer's first button where it is, as a click does. */
void ClickPointer();

/** What the display shows of a component, whatever drew it (its window's own pixels, so
    the window manager's frame cannot shift it). */
juce::Image CaptureShown (juce::Component& component);
