#include "ScreenInput.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "XConnection.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

void MovePointerTo (juce::Point<int> at)
{
    XConnection connection;
    if (connection.display == nullptr)
        return;
    XTestFakeMotionEvent (connection.display, -1, at.x, at.y, CurrentTime);
    XSync (connection.display, False);
}

juce::Image CaptureShown (juce::Component& component)
{
    auto* peer = component.getPeer();
    const auto area = peer != nullptr ? peer->getComponent().getLocalArea (&component, component.getLocalBounds()) : component.getLocalBounds();
    if (peer == nullptr)
        return BlankPicture (area);
    return CaptureXArea ((Window) (juce::pointer_sized_uint) peer->getNativeHandle(), area);
}
