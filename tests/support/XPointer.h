#pragma once

#include "XConnection.h"

#include <X11/extensions/XTest.h>

// The display's real pointer, moved and clicked as a mouse does: input events through the X
// test extension (link Xtst), not a warp, so the windows under it see what a hand would do.

/** Moves the pointer to a point of the screen. */
inline void FakePointerMotion (juce::Point<int> at)
{
    XConnection connection;
    if (connection.display == nullptr)
        return;
    XTestFakeMotionEvent (connection.display, -1, at.x, at.y, CurrentTime);
    XSync (connection.display, False);
}

/** Presses or releases the pointer's first button where the pointer is. */
inline void FakeFirstButton (bool pressed)
{
    XConnection connection;
    if (connection.display == nullptr)
        return;
    XTestFakeButtonEvent (connection.display, 1, pressed ? True : False, CurrentTime);
    XSync (connection.display, False);
}
