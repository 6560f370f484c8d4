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
    juce::Image picture (juce::Image::RGB, std::max (1, area.getWidth()), std::max (1, area.getHeight()), true, juce::SoftwareImageType());
    XConnection connection;
    if (connection.display == nullptr || peer == nullptr)
        return picture;
    XSync (connection.display, False);
    const auto window = (Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    auto* image = XGetImage (connection.display, window, area.getX(), area.getY(),
                             (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap);
    if (image == nullptr)
        return picture;
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto pixel = XGetPixel (image, x, y);
            picture.setPixelAt (x, y, juce::Colour ((juce::uint8) ((pixel >> 16) & 0xff), (juce::uint8) ((pixel >> 8) & 0xff), (juce::uint8) (pixel & 0xff)));
        }
    XDestroyImage (image);
    return picture;
}
