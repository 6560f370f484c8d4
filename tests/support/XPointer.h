#pragma once

#include "XConnection.h"

#include <juce_graphics/juce_graphics.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

/** The display's real pointer and keyboard driven from outside the program through the X
    test extension (link Xtst), as a user's hand would: windows see ordinary input events,
    not warps. Screen coordinates. */
namespace x_pointer
{
inline void MoveTo (juce::Point<int> at)
{
    XConnection connection;
    if (connection.display == nullptr)
        return;
    XTestFakeMotionEvent (connection.display, -1, at.x, at.y, CurrentTime);
    XSync (connection.display, False);
}

/** Holds Shift, clicks the left button at a point, releases Shift. */
inline void ShiftClick (juce::Point<int> at)
{
    XConnection connection;
    if (connection.display == nullptr)
        return;
    auto* d = connection.display;
    const auto shift = XKeysymToKeycode (d, XK_Shift_L);
    XTestFakeMotionEvent (d, -1, at.x, at.y, CurrentTime);
    XTestFakeKeyEvent (d, shift, True, CurrentTime);
    XTestFakeButtonEvent (d, 1, True, 20);
    XTestFakeButtonEvent (d, 1, False, 60);
    XTestFakeKeyEvent (d, shift, False, 20);
    XSync (d, False);
}
} // namespace x_pointer
