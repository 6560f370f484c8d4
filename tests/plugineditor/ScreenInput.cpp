/*
 * Pointer moves and clicks reach the real display as faked input events; a capture reads the
 * component's area from its window's own pixels.
 */
#include "ScreenInput.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "XConnection.h"
#include "XPointer.h"

void MovePointerTo (juce::Point<int> at)
{
    FakePointerMotion (at);
}

void ClickPointer()
{
    FakeFirstButton (true);
    FakeFirstButton (false);
}

juce::Image CaptureShown (juce::Component& component)
{
    auto* peer = component.getPeer();
    // The area is in the window's coordinates; without a window the local bounds only size the
    // blank picture.
    const auto area = peer != nullptr ? peer->getComponent().getLocalArea (&component, component.getLocalBounds()) : component.getLocalBounds();
    if (peer == nullptr)
    {
        ADD_FAILURE() << "no window on the display to take a picture of";
        return BlankPicture (area);
    }
    return CaptureXArea ((Window) (juce::pointer_sized_uint) peer->getNativeHandle(), area);
}
