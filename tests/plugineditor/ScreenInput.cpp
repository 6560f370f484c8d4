#include "ScreenInput.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "XConnection.h"
#include "XPointer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

void MovePointerTo (juce::Point<int> at)
{
    x_pointer::MoveTo (at);
}

juce::Image CaptureShown (juce::Component& component)
{
    auto* peer = component.getPeer();
    const auto area = peer != nullptr ? peer->getComponent().getLocalArea (&component, component.getLocalBounds()) : component.getLocalBounds();
    if (peer == nullptr)
        return BlankPicture (area);
    return CaptureXArea ((Window) (juce::pointer_sized_uint) peer->getNativeHandle(), area);
}
