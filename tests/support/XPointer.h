#pragma once

#include "XConnection.h"
#include "XErrors.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// The display's real pointer, moved and clicked as a mouse does: input events through the X
// test extension (link Xtst), not a warp, so the windows under it see what a hand would do.

/** Sends input events through a connection of its own; a failed test when they could not be
    sent, so that a check of what a click did not do never passes without the click. */
template <typename Send>
void SendFakeInput (const char* what, Send send)
{
    XConnection connection;
    if (connection.display == nullptr)
    {
        ADD_FAILURE() << "no X display for " << what;
        return;
    }
    x_errors::Trap trap (connection.display);
    const bool sent = send (connection.display);
    XSync (connection.display, False);
    if (! sent || ! trap.Codes().empty())
        ADD_FAILURE() << "the X server's test extension did not take " << what;
}

/** Moves the pointer to a point of the screen. */
inline void FakePointerMotion (juce::Point<int> at)
{
    SendFakeInput ("a pointer motion", [at] (Display* d) { return XTestFakeMotionEvent (d, -1, at.x, at.y, CurrentTime) != 0; });
}

/** Presses or releases the pointer's first button where the pointer is. */
inline void FakeFirstButton (bool pressed)
{
    SendFakeInput ("a button event", [pressed] (Display* d)
                   { return XTestFakeButtonEvent (d, 1, pressed ? True : False, CurrentTime) != 0; });
}

/** Holds Shift, clicks the first button at a point of the screen, releases Shift. */
inline void FakeShiftClick (juce::Point<int> at)
{
    SendFakeInput ("a shift-click", [at] (Display* d)
                   {
                       // Every event is sent, whatever came of the one before: Shift is released.
                       const auto shift = XKeysymToKeycode (d, XK_Shift_L);
                       int sent = XTestFakeMotionEvent (d, -1, at.x, at.y, CurrentTime);
                       sent &= XTestFakeKeyEvent (d, shift, True, CurrentTime);
                       sent &= XTestFakeButtonEvent (d, 1, True, 20);
                       sent &= XTestFakeButtonEvent (d, 1, False, 60);
                       sent &= XTestFakeKeyEvent (d, shift, False, 20);
                       return sent != 0;
                   });
}
