#pragma once

#include <juce_graphics/juce_graphics.h>

/** The display's real pointer and keyboard driven from outside the program, through the X
    test extension, as a user's hand would: the plug-in's own windows see ordinary events. */
namespace pointer_input
{
/** Moves the pointer to a point of the screen. */
void MoveTo (juce::Point<int> screenPosition);

/** Holds Shift, clicks the left button at a point of the screen, releases Shift. */
void ShiftClick (juce::Point<int> screenPosition);
} // namespace pointer_input
