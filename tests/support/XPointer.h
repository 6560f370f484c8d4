#pragma once

#include "XConnection.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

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

/** Holds Shift, clicks the first button at a point of the screen, releases Shift. */
inline void FakeShiftClick (juce::Point<int> at)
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
