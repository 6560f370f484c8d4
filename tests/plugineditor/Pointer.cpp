/*
 * Opens its own X connection per move, fakes one XTest motion event, syncs and closes; without a
 * display nothing moves.
 */
#include "Pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

void MovePointerTo (juce::Point<int> at)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    XTestFakeMotionEvent (display, -1, at.x, at.y, CurrentTime);
    XSync (display, False);
    XCloseDisplay (display);
}
