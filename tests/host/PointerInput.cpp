/*
 * Sends synthetic pointer and key events to the X server through XTest. Each call opens its own
 * XConnection and does nothing when no display opens. XSync returns only after the server has
 * handled the events.
 */
#include "PointerInput.h"

#include "XConnection.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace pointer_input
{
void MoveTo (juce::Point<int> at)
{
    XConnection connection;
    if (connection.display == nullptr)
        return;
    // Screen -1 means the pointer's current screen.
    XTestFakeMotionEvent (connection.display, -1, at.x, at.y, CurrentTime);
    XSync (connection.display, False);
}

void ShiftClick (juce::Point<int> at)
{
    XConnection connection;
    if (connection.display == nullptr)
        return;
    auto* d = connection.display;
    const auto shift = XKeysymToKeycode (d, XK_Shift_L);
    XTestFakeMotionEvent (d, -1, at.x, at.y, CurrentTime);
    XTestFakeKeyEvent (d, shift, True, CurrentTime);
    // The delays are milliseconds after the previous event: press 20 after Shift, release 60
    // later, Shift up 20 after that.
    XTestFakeButtonEvent (d, 1, True, 20);
    XTestFakeButtonEvent (d, 1, False, 60);
    XTestFakeKeyEvent (d, shift, False, 20);
    XSync (d, False);
}
} // namespace pointer_input
